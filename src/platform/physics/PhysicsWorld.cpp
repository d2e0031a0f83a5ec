#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Node.h"
#include "platform/services/Log.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace cw {

namespace {

// A moving box keeps a room this much larger than its box on every side (the stack sways
// sideways as it is steered), stretched ahead along its last move, and the list of
// resting boxes that room reaches: while the box stays inside its room, the list is not
// looked up again. The room reaches kLookAhead moves ahead, at most kReachSizes times the
// box's size (a teleported box would otherwise keep a room spanning the level): the
// display cubes then look up their lists about every fourth write instead of every third
// (a lookup costs far more than the extra boxes it lists; contacts are decided by the
// exact bounds and the box test).
constexpr btScalar kRoomMargin = 0.2f;
constexpr btScalar kLookAhead = 32.0f;
constexpr btScalar kReachSizes = 4.0f;
// A box not written for this many steps goes back from the moving boxes to the tree of
// resting ones.
constexpr std::uint64_t kSettleSteps = 8;
// Added to the exact bounds so that rounding in them never hides a box that penetrates
// by a hair; the box test decides the contact.
constexpr btScalar kBoundsSlack = 1e-4f;
// Up to this many boxes among the moving ones are paired each with each; more are sorted
// and swept along one axis.
constexpr std::size_t kEveryPairUpTo = 8;

btVector3 ToBullet(const Vec3& v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBullet(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// Where an entry's bounds are kept: nowhere (not live), in the tree of resting boxes, or
// in the list of moving ones.
enum class Home : std::uint8_t { None, Settled, Active };

struct Entry;

// A resting box near a moving one, with the bounds of its leaf: they stay as they are while
// it rests, so the moving box checks them without reaching into the other entry.
struct NearbyBox {
    btDbvtVolume bounds;
    const Entry* entry = nullptr;
};

// The colliders of one node, told by the node when its pose or layer changes: while one
// of them is live it puts itself once into the list of nodes to look at in the next step.
// (A collider that comes to life is looked at anyway: its component tells the world.)
// A watch emptied of colliders leaves its node at once and is reused once it is out of
// that list.
struct NodeWatch final : NodeWatcher {
    std::vector<NodeWatch*>* changedNodes = nullptr;
    std::vector<Entry*> entries;
    int liveEntries = 0;
    bool queued = false;

    void OnNodeChanged() override {
        if (!queued && liveEntries > 0) {
            queued = true;
            changedNodes->push_back(this);
        }
    }
};

// A registered collider and what was last written of it: its box in the world, its layer
// bits and where its bounds are kept (while live): a leaf in the resting tree or a room.
struct Entry {
    ColliderId id = 0;
    // The collider and its node. The collider unregisters (releasing this entry) before it
    // or its node goes, so these never dangle; the weak references are for event
    // snapshots, which outlive entries.
    BoxCollider* collider = nullptr;
    Node* owner = nullptr;
    NodeWatch* watch = nullptr;
    WeakRef<BoxCollider> colliderRef;
    WeakRef<Node> node;

    bool live = false;
    // Written in this step: tested against everything its box reaches.
    bool moving = false;
    // Waiting in the list of entries to look at in the next step.
    bool dirty = false;
    // In the list of entries whose contacts are decided again in this step.
    bool changed = false;
    Home home = Home::None;
    // Index in the list of moving entries.
    std::size_t activeIndex = 0;
    // The step in which the entry was last written.
    std::uint64_t writtenAt = 0;

    // As last written.
    std::uint64_t poseVersion = 0;
    int layer = 0;
    std::uint32_t group = 0;
    std::uint32_t mask = 0;
    Vec3 centre{0.0f};
    Vec3 size{-1.0f};
    Vec3 halfExtents{-1.0f};
    // Made again in place when the size changes (display cubes pop in size while they move).
    std::optional<btBoxShape> shape;
    btTransform pose;
    // The rotation in pose, and the box's bounds about its centre for that rotation.
    Quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
    btVector3 boundsLo{0.0f, 0.0f, 0.0f};
    btVector3 boundsHi{0.0f, 0.0f, 0.0f};
    btDbvtVolume bounds;
    // How far the bounds moved at the last write.
    btVector3 shift{0.0f, 0.0f, 0.0f};
    // The leaf in the tree of resting boxes (while Settled).
    btDbvtNode* leaf = nullptr;
    // While Active: the room around the bounds, and the resting boxes whose leaves it
    // reaches (while nearbyValid). A box moving inside its room pairs only with these;
    // a resting box that joins or leaves the tree inside the room clears nearbyValid.
    btDbvtVolume room;
    std::vector<NearbyBox> nearby;
    bool nearbyValid = false;
    // The colliders in contact with this one as of the last step, ascending.
    std::vector<ColliderId> partners;
};

// A collider unregistered since the last step: its node, for delivering its ends, and
// the colliders it touched.
struct Retired {
    ColliderId id = 0;
    WeakRef<Node> node;
    std::vector<ColliderId> partners;
};

// An entry by id; the entry is released (left empty) when its collider unregisters and
// the slot is dropped at the next step, so unregistering thousands at once stays linear.
struct Slot {
    ColliderId id = 0;
    std::unique_ptr<Entry> entry;
};

// A bounds tree that rebuilds itself once it has taken many single inserts: inserting
// boxes one by one in the order of a level's layout makes a tree as deep as a list. A
// rebuild after every quarter of the leaves keeps the cost per insert small, also while a
// level's thousands of colliders join in one step.
struct BoundsTree {
    // Below this many leaves a rebuild is not worth it. Rebuilds split the leaves top-down
    // until kBottomUp are left, then pair those bottom-up (which costs the cube of their
    // number, so the default of 128 would take tens of milliseconds for a level).
    static constexpr int kMinRebuild = 16;
    static constexpr int kBottomUp = 8;

    btDbvt tree;
    int inserted = 0;

    btDbvtNode* Insert(const btDbvtVolume& bounds, Entry& e) {
        btDbvtNode* leaf = tree.insert(bounds, &e);
        if (++inserted * 4 >= tree.m_leaves && tree.m_leaves >= kMinRebuild) {
            // Leaves keep their nodes: only the inner nodes are rebuilt.
            tree.optimizeTopDown(kBottomUp);
            inserted = 0;
        }
        return leaf;
    }
    void Remove(btDbvtNode* leaf) { tree.remove(leaf); }
    void Query(const btDbvtVolume& bounds, btDbvt::ICollide& policy) const {
        tree.collideTV(tree.m_root, bounds, policy);
    }
};

// One contact event, captured before any handler runs; index 0 is the lower id.
struct Event {
    bool begin = false;
    WeakRef<BoxCollider> colliders[2];
    WeakRef<Node> nodes[2];

    bool Deliverable() const {
        if (!nodes[0] || !nodes[1]) {
            return false;
        }
        return !begin || (colliders[0] && colliders[1]);
    }
};

// Notes whether the box test found a point of negative distance (boxes that only touch
// faces report none below zero).
struct PenetrationResult final : btDiscreteCollisionDetectorInterface::Result {
    bool penetrating = false;

    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        penetrating = penetrating || depth < 0.0f;
    }
};

bool Penetrate(const Entry& a, const Entry& b) {
    btBoxBoxDetector detector(&*a.shape, &*b.shape);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = a.pose;
    input.m_transformB = b.pose;
    PenetrationResult result;
    detector.getClosestPoints(input, result, nullptr);
    return result.penetrating;
}

// An entry and its bounds along the sweep axis. A non-finite lower end sorts last, after
// every box it could be compared with (such a box overlaps nothing).
struct SweptBox {
    Entry* entry = nullptr;
    btScalar lo = 0.0f;
    btScalar hi = 0.0f;

    void Measure(int axis) {
        const btScalar mins = entry->bounds.Mins()[axis];
        lo = std::isnan(mins) ? std::numeric_limits<btScalar>::infinity() : mins;
        hi = entry->bounds.Maxs()[axis];
    }
};

const Entry& EntryOf(const btDbvtNode* leaf) {
    return *static_cast<const Entry*>(leaf->data);
}

// Takes the leaves that one moving entry's bounds reach in the resting tree, or single
// candidate pairs, and keeps the pairs in contact.
struct PairQuery final : btDbvt::ICollide {
    using btDbvt::ICollide::Process;

    const Entry* self = nullptr;
    std::vector<PairKey>* touched = nullptr;

    void Process(const btDbvtNode* leaf) override { Consider(EntryOf(leaf)); }
    void Consider(const Entry& other) {
        // Two moving entries both query: the lower id's query keeps the pair.
        if (&other != self && !(other.moving && other.id < self->id)) {
            Test(*self, other);
        }
    }

    void Test(const Entry& a, const Entry& b) {
        // Candidates come from leaves, rooms and sweeps that reach beyond the boxes.
        if (!Intersect(a.bounds, b.bounds)) {
            return;
        }
        if ((a.group & b.mask) == 0 || (b.group & a.mask) == 0) {
            return;
        }
        if (Penetrate(a, b)) {
            touched->push_back(MakePairKey(a.id, b.id));
        }
    }
};

// Lists the entries of the leaves a query reaches.
struct LeafList final : btDbvt::ICollide {
    using btDbvt::ICollide::Process;

    std::vector<NearbyBox>* out = nullptr;

    void Process(const btDbvtNode* leaf) override {
        out->push_back({leaf->volume, &EntryOf(leaf)});
    }
};

} // namespace

struct PhysicsWorld::Impl {
    // Bounds of the live colliders not written in the last kSettleSteps steps; those
    // written since are in actives. Only colliders written in a step query them, so two
    // resting colliders are never paired or tested, and a query from a box that moves
    // through empty space ends at the root of the resting tree.
    BoundsTree settled;
    PairQuery query;
    LeafList leafList;
    std::uint64_t stepCount = 0;

    LayerMatrix layers;
    // Set when the matrix changes: every live collider's mask is looked at again.
    bool layersChanged = false;
    // Every registered collider, by ascending id (with empty slots until the next step).
    std::vector<Slot> entries;
    std::size_t released = 0;
    // Every watch made, and those free for reuse (emptied and out of changedNodes).
    std::vector<std::unique_ptr<NodeWatch>> watches;
    std::vector<NodeWatch*> freeWatches;
    // Nodes that told of a move or a layer change since the last step.
    std::vector<NodeWatch*> changedNodes;
    std::vector<NodeWatch*> polled;
    // Entries written in the last kSettleSteps steps (Home::Active).
    std::vector<Entry*> actives;
    // The entries swept for pairs with moving boxes in this step.
    std::vector<SweptBox> swept;
    // Entries whose live state, centre or size may have changed (told by the collider).
    std::vector<Entry*> dirty;
    // Live entries whose nodes moved or changed layer.
    std::vector<Entry*> stale;
    // Entries written in this step.
    std::vector<Entry*> moving;
    // Entries whose contacts cannot be carried over to this step: written or taken out
    // since the last one (with the unregistered colliders in retired).
    std::vector<Entry*> changed;
    // Colliders unregistered since the last step, and from Collect() on their ids in
    // ascending order with their places in retired (a level's reload retires thousands:
    // sorting the ids alone is much cheaper than sorting the records).
    std::vector<Retired> retired;
    std::vector<std::pair<ColliderId, std::uint32_t>> retiredById;
    // Pairs in contact as of the last step (each entry lists its partners).
    std::size_t contactCount = 0;
    std::vector<PairKey> found;
    // The pairs of this step's changed colliders as of the last step.
    std::vector<PairKey> removed;
    std::vector<PairKey> begins;
    std::vector<PairKey> ends;
    std::vector<Event> events;
    std::vector<WeakRef<Component>> receivers;
    ColliderId nextId = 1;
    std::uint64_t pushes = 0;
    bool stepping = false;

    Impl() { query.touched = &found; }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() = default;

    std::vector<Slot>::iterator Lower(ColliderId id) {
        return std::lower_bound(entries.begin(), entries.end(), id,
                                [](const Slot& s, ColliderId v) { return s.id < v; });
    }
    Entry* Find(ColliderId id) {
        auto it = Lower(id);
        return it != entries.end() && it->id == id ? it->entry.get() : nullptr;
    }
    void MarkDirty(Entry& e) {
        if (!e.dirty) {
            e.dirty = true;
            dirty.push_back(&e);
        }
    }
    static void SetLive(Entry& e, bool live) {
        if (live != e.live) {
            e.live = live;
            e.watch->liveEntries += live ? 1 : -1;
        }
    }
    void MarkChanged(Entry& e) {
        if (!e.changed) {
            e.changed = true;
            changed.push_back(&e);
        }
    }
    // A resting box with these leaf bounds joins or leaves the tree: the moving boxes'
    // lists whose rooms reach it are looked up again.
    void SettledChanged(const btDbvtVolume& leafBounds) {
        for (Entry* a : actives) {
            if (a->nearbyValid && Intersect(a->room, leafBounds)) {
                a->nearbyValid = false;
            }
        }
    }
    const Retired* FindRetired(ColliderId id) const {
        auto it = std::lower_bound(retiredById.begin(), retiredById.end(), id,
                                   [](const auto& r, ColliderId v) { return r.first < v; });
        return it != retiredById.end() && it->first == id ? &retired[it->second] : nullptr;
    }
    // The node's watch, made (or reused) for its first collider.
    NodeWatch& WatchOf(Node& node) {
        auto* watch = dynamic_cast<NodeWatch*>(node.Watcher());
        if (watch != nullptr && watch->changedNodes == &changedNodes) {
            return *watch;
        }
        if (freeWatches.empty()) {
            watches.push_back(std::make_unique<NodeWatch>());
            watches.back()->changedNodes = &changedNodes;
            freeWatches.push_back(watches.back().get());
        }
        watch = freeWatches.back();
        freeWatches.pop_back();
        node.SetWatcher(watch);
        return *watch;
    }

    void DropReleased();
    void Sync();
    void Refresh(Entry& e);
    void WritePose(Entry& e, const BoxCollider& collider, const Node& node);
    void Place(Entry& e);
    void Settle(Entry& e);
    void TakeOut(Entry& e);
    void Disable(Entry& e);
    void PollChangedNodes();
    void Detect();
    void QuerySettled(Entry& e);
    void SweepMoving();
    void Collect();
    void Link(ColliderId id, ColliderId other);
    void Unlink(ColliderId id, ColliderId other);
    void Capture();
    void Deliver(const Event& event);
};

void PhysicsWorld::Impl::DropReleased() {
    if (released == 0) {
        return;
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Slot& s) { return s.entry == nullptr; }),
                  entries.end());
    released = 0;
}

void PhysicsWorld::Impl::Sync() {
    for (Entry* e : moving) {
        e->moving = false;
    }
    moving.clear();
    ++stepCount;
    for (std::size_t i = 0; i < actives.size();) {
        if (stepCount - actives[i]->writtenAt > kSettleSteps) {
            Settle(*actives[i]); // moves the last entry to i
        } else {
            ++i;
        }
    }

    for (Entry* e : dirty) {
        e->dirty = false;
        Refresh(*e);
    }
    dirty.clear();

    PollChangedNodes();
    if (layersChanged) {
        // Every live collider's mask is looked at again.
        stale.clear();
        for (const Slot& slot : entries) {
            if (slot.entry != nullptr && slot.entry->live) {
                stale.push_back(slot.entry.get());
            }
        }
        layersChanged = false;
    }
    for (Entry* e : stale) {
        Refresh(*e);
    }
    stale.clear();
}

void PhysicsWorld::Impl::PollChangedNodes() {
    // Only the nodes that told of a change since the last step are looked at: resting
    // colliders cost nothing per step however many a level has. Whatever they tell while
    // their colliders are written waits for the next step.
    polled.swap(changedNodes);
    for (NodeWatch* watch : polled) {
        watch->queued = false;
        if (watch->entries.empty()) {
            freeWatches.push_back(watch);
            continue;
        }
        for (Entry* e : watch->entries) {
            if (e->live &&
                (e->owner->PoseVersion() != e->poseVersion || e->owner->Layer() != e->layer)) {
                stale.push_back(e);
            }
        }
    }
    polled.clear();
}

void PhysicsWorld::Impl::Refresh(Entry& e) {
    const BoxCollider& collider = *e.collider;
    if (!collider.IsActiveAndEnabled()) {
        if (e.live) {
            Disable(e);
        }
        return;
    }
    const Node& node = *e.owner;
    const int layer = node.Layer();
    const std::uint32_t mask = layers.Row(layer);
    const bool poseChanged = node.PoseVersion() != e.poseVersion || collider.Centre() != e.centre ||
                             collider.Size() != e.size;
    const bool filterChanged = !e.live || layer != e.layer || mask != e.mask;
    if (!poseChanged && !filterChanged) {
        return;
    }
    if (poseChanged) {
        WritePose(e, collider, node);
    }
    e.layer = layer;
    e.group = LayerMatrix::Bit(layer);
    e.mask = mask;
    SetLive(e, true);
    Place(e);
    if (!e.moving) {
        e.moving = true;
        moving.push_back(&e);
        MarkChanged(e);
        ++pushes;
    }
}

void PhysicsWorld::Impl::WritePose(Entry& e, const BoxCollider& collider, const Node& node) {
    const Vec3 half = glm::abs(collider.Size() * node.LossyScale()) * 0.5f;
    bool turned = false;
    if (!e.shape || half != e.halfExtents) {
        e.shape.emplace(ToBullet(half));
        e.halfExtents = half;
        turned = true;
    }
    // Most writes move a box without turning it (the display cubes following the run):
    // the rotation matrix and the box's bounds about its centre are kept from the last
    // write until the rotation or the size changes, and only shifted to the new centre.
    const Quat rotation = glm::normalize(node.Rotation());
    if (turned || rotation != e.rotation) {
        e.rotation = rotation;
        e.pose.setRotation(ToBullet(rotation));
        e.pose.setOrigin(btVector3(0.0f, 0.0f, 0.0f));
        e.shape->getAabb(e.pose, e.boundsLo, e.boundsHi);
    }
    const btVector3 centre = ToBullet(node.TransformPoint(collider.Centre()));
    e.pose.setOrigin(centre);
    const btVector3 lo = centre + e.boundsLo;
    const btVector3 hi = centre + e.boundsHi;
    const btVector3 slack(kBoundsSlack, kBoundsSlack, kBoundsSlack);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo - slack, hi + slack);
    e.shift = e.home != Home::None ? bounds.Center() - e.bounds.Center() : btVector3(0, 0, 0);
    e.bounds = bounds;
    e.poseVersion = node.PoseVersion();
    e.centre = collider.Centre();
    e.size = collider.Size();
}

void PhysicsWorld::Impl::Place(Entry& e) {
    e.writtenAt = stepCount;
    switch (e.home) {
    case Home::None:
        // A new or re-enabled box mostly rests from here on.
        e.leaf = settled.Insert(e.bounds, e);
        e.home = Home::Settled;
        SettledChanged(e.bounds);
        return;
    case Home::Settled:
        SettledChanged(e.leaf->volume);
        settled.Remove(e.leaf);
        e.leaf = nullptr;
        e.room = e.bounds;
        e.room.Expand(btVector3(kRoomMargin, kRoomMargin, kRoomMargin));
        e.nearbyValid = false;
        e.home = Home::Active;
        e.activeIndex = actives.size();
        actives.push_back(&e);
        return;
    case Home::Active:
        break;
    }
    if (e.room.Contain(e.bounds)) {
        return;
    }
    const btVector3 reach = e.bounds.Extents() * (btScalar(2) * kReachSizes);
    btVector3 ahead = e.shift * kLookAhead;
    ahead.setMax(-reach);
    ahead.setMin(reach);
    e.room = e.bounds;
    e.room.Expand(btVector3(kRoomMargin, kRoomMargin, kRoomMargin));
    e.room.SignedExpand(ahead);
    e.nearbyValid = false;
}

void PhysicsWorld::Impl::Settle(Entry& e) {
    TakeOut(e);
    e.leaf = settled.Insert(e.bounds, e);
    e.home = Home::Settled;
    SettledChanged(e.bounds);
}

void PhysicsWorld::Impl::TakeOut(Entry& e) {
    if (e.home == Home::Settled) {
        SettledChanged(e.leaf->volume);
        settled.Remove(e.leaf);
    } else if (e.home == Home::Active) {
        Entry* last = actives.back();
        actives[e.activeIndex] = last;
        last->activeIndex = e.activeIndex;
        actives.pop_back();
        e.nearbyValid = false;
    }
    e.leaf = nullptr;
    e.home = Home::None;
}

void PhysicsWorld::Impl::Disable(Entry& e) {
    TakeOut(e);
    SetLive(e, false);
    MarkChanged(e);
    ++pushes;
}

void PhysicsWorld::Impl::Detect() {
    found.clear();
    if (moving.empty()) {
        return;
    }
    for (Entry* e : moving) {
        QuerySettled(*e);
    }
    SweepMoving();
}

void PhysicsWorld::Impl::QuerySettled(Entry& e) {
    query.self = &e;
    if (e.home != Home::Active) {
        settled.Query(e.bounds, query);
        return;
    }
    // A moved box lies inside its room, so the resting boxes its bounds reach are among
    // those its room reaches; that list is kept while the box stays in its room and no
    // resting box joins or leaves the tree there.
    if (!e.nearbyValid) {
        e.nearby.clear();
        leafList.out = &e.nearby;
        settled.Query(e.room, leafList);
        e.nearbyValid = true;
    }
    for (const NearbyBox& other : e.nearby) {
        if (Intersect(e.bounds, other.bounds)) {
            query.Consider(*other.entry);
        }
    }
}

void PhysicsWorld::Impl::SweepMoving() {
    // The pairs in which a box of actives takes part: the recently written boxes (a few
    // dozen at most: the stack, the runner, what they knock about) and the boxes that
    // joined the resting tree in this step. Pairs of two boxes in the resting tree were
    // found by its queries.
    swept.clear();
    if (actives.empty()) {
        return;
    }
    for (Entry* e : actives) {
        swept.push_back({e});
    }
    for (Entry* e : moving) {
        if (e->home == Home::Settled) {
            swept.push_back({e});
        }
    }
    auto pair = [this](const Entry& a, const Entry& b) {
        if ((a.moving || b.moving) && (a.home == Home::Active || b.home == Home::Active)) {
            query.Test(a, b);
        }
    };
    if (swept.size() <= kEveryPairUpTo) {
        for (std::size_t i = 0; i < swept.size(); ++i) {
            for (std::size_t j = i + 1; j < swept.size(); ++j) {
                pair(*swept[i].entry, *swept[j].entry);
            }
        }
        return;
    }
    // More boxes are sorted along the axis on which their centres spread most and swept:
    // only boxes whose bounds overlap on that axis are looked at.
    btVector3 lo = swept.front().entry->bounds.Center();
    btVector3 hi = lo;
    for (const SweptBox& box : swept) {
        lo.setMin(box.entry->bounds.Center());
        hi.setMax(box.entry->bounds.Center());
    }
    const int axis = (hi - lo).maxAxis();
    for (SweptBox& box : swept) {
        box.Measure(axis);
    }
    std::sort(swept.begin(), swept.end(),
              [](const SweptBox& a, const SweptBox& b) { return a.lo < b.lo; });
    for (std::size_t i = 0; i < swept.size(); ++i) {
        for (std::size_t j = i + 1; j < swept.size() && swept[j].lo <= swept[i].hi; ++j) {
            pair(*swept[i].entry, *swept[j].entry);
        }
    }
}

void PhysicsWorld::Impl::Collect() {
    begins.clear();
    ends.clear();
    if (changed.empty() && retired.empty()) {
        // Nothing was written, taken out or unregistered: every pair stays as it was.
        return;
    }
    // Pairs of two resting colliders were not tested: they touch as they did. A pair that
    // touched before and was found again has a changed collider (it was written), so the
    // pairs of changed colliders alone decide the step's ends and begins: those pairs are
    // read from the colliders' own partner lists, and the many pairs that rest (an
    // obstacle's faces against its body) are never filtered or sorted.
    retiredById.clear();
    for (std::size_t i = 0; i < retired.size(); ++i) {
        retiredById.emplace_back(retired[i].id, static_cast<std::uint32_t>(i));
    }
    std::sort(retiredById.begin(), retiredById.end());
    removed.clear();
    auto addPairs = [this](ColliderId id, const std::vector<ColliderId>& partners) {
        for (ColliderId other : partners) {
            removed.push_back(MakePairKey(id, other));
        }
    };
    for (Entry* e : changed) {
        e->changed = false;
        addPairs(e->id, e->partners);
    }
    changed.clear();
    for (const Retired& r : retired) {
        addPairs(r.id, r.partners);
    }
    SortUniquePairs(removed);
    SortUniquePairs(found);
    DiffPairs(removed, found, begins, ends);
    for (PairKey key : ends) {
        Unlink(PairLow(key), PairHigh(key));
        Unlink(PairHigh(key), PairLow(key));
    }
    for (PairKey key : begins) {
        Link(PairLow(key), PairHigh(key));
        Link(PairHigh(key), PairLow(key));
    }
    contactCount = contactCount + begins.size() - ends.size();
}

void PhysicsWorld::Impl::Link(ColliderId id, ColliderId other) {
    if (Entry* e = Find(id)) {
        auto& partners = e->partners;
        partners.insert(std::lower_bound(partners.begin(), partners.end(), other), other);
    }
}

void PhysicsWorld::Impl::Unlink(ColliderId id, ColliderId other) {
    if (Entry* e = Find(id)) {
        auto& partners = e->partners;
        auto it = std::lower_bound(partners.begin(), partners.end(), other);
        if (it != partners.end() && *it == other) {
            partners.erase(it);
        }
    }
}

void PhysicsWorld::Impl::Capture() {
    events.clear();
    auto side = [this](Event& event, int index, ColliderId id) {
        if (Entry* e = Find(id)) {
            event.colliders[index] = e->colliderRef;
            event.nodes[index] = e->node;
        } else if (const Retired* r = FindRetired(id)) {
            event.nodes[index] = r->node;
        }
    };
    auto capture = [&](const std::vector<PairKey>& keys, bool begin) {
        for (PairKey key : keys) {
            Event& event = events.emplace_back();
            event.begin = begin;
            side(event, 0, PairLow(key));
            side(event, 1, PairHigh(key));
        }
    };
    capture(ends, false);
    capture(begins, true);
    retired.clear();
    retiredById.clear();
}

void PhysicsWorld::Impl::Deliver(const Event& event) {
    for (int index = 0; index < 2; ++index) {
        if (!event.Deliverable()) {
            return;
        }
        const Node& self = *event.nodes[index];
        receivers.clear();
        for (std::size_t i = 0; i < self.ComponentCount(); ++i) {
            receivers.emplace_back(self.ComponentAt(i));
        }
        for (const WeakRef<Component>& receiver : receivers) {
            if (!event.Deliverable()) {
                return;
            }
            Component* component = receiver.Get();
            if (component == nullptr || !component->IsActiveAndEnabled()) {
                continue;
            }
            Node& other = *event.nodes[1 - index];
            if (event.begin) {
                component->OnContactBegin(other);
            } else {
                component->OnContactEnd(other);
            }
        }
    }
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    for (Slot& slot : impl_->entries) {
        if (slot.entry != nullptr) {
            slot.entry->collider->physics_ = nullptr;
            slot.entry->owner->SetWatcher(nullptr);
        }
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!LayerMatrix::IsValid(a) || !LayerMatrix::IsValid(b)) {
        GetLogger("physics").Error(
            "PhysicsWorld::SetLayerCollision: layer pair ({}, {}) is outside 0-31; ignored", a, b);
        return;
    }
    impl_->layers.Set(a, b, collide);
    impl_->layersChanged = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    return LayerMatrix::IsValid(a) && LayerMatrix::IsValid(b) && impl_->layers.Collide(a, b);
}

void PhysicsWorld::Step() {
    Impl& s = *impl_;
    if (s.stepping) {
        GetLogger("physics").Error("PhysicsWorld::Step called from a contact handler; ignored");
        return;
    }
    s.stepping = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{s.stepping};

    s.DropReleased();
    s.Sync();
    s.Detect();
    s.Collect();
    s.Capture();
    // The events are a snapshot: handlers cannot step again, and whatever they change
    // is seen by the next Step().
    for (const Event& event : s.events) {
        s.Deliver(event);
    }
}

std::size_t PhysicsWorld::ColliderCount() const {
    return impl_->entries.size() - impl_->released;
}

std::size_t PhysicsWorld::ContactCount() const {
    return impl_->contactCount;
}

std::vector<ContactPair> PhysicsWorld::Contacts() const {
    // Each pair once, from its lower id's list: colliders still registered, and those
    // unregistered since the last step, whose contacts end only at the next one.
    std::vector<PairKey> keys;
    keys.reserve(impl_->contactCount);
    auto add = [&keys](ColliderId id, const std::vector<ColliderId>& partners) {
        for (ColliderId other : partners) {
            if (other > id) {
                keys.push_back(MakePairKey(id, other));
            }
        }
    };
    for (const Slot& slot : impl_->entries) {
        if (slot.entry != nullptr) {
            add(slot.id, slot.entry->partners);
        }
    }
    for (const Retired& r : impl_->retired) {
        add(r.id, r.partners);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<ContactPair> out;
    out.reserve(keys.size());
    for (PairKey key : keys) {
        out.push_back({PairLow(key), PairHigh(key)});
    }
    return out;
}

BoxCollider* PhysicsWorld::FindCollider(ColliderId id) const {
    const Entry* e = impl_->Find(id);
    return e != nullptr ? e->collider : nullptr;
}

std::uint64_t PhysicsWorld::PushCount() const {
    return impl_->pushes;
}

ColliderId PhysicsWorld::Register(BoxCollider& collider) {
    Impl& s = *impl_;
    auto e = std::make_unique<Entry>();
    e->id = s.nextId++;
    e->collider = &collider;
    e->colliderRef = &collider;
    e->owner = &collider.GetNode();
    e->node = &collider.GetNode();
    e->watch = &s.WatchOf(collider.GetNode());
    e->watch->entries.push_back(e.get());
    s.MarkDirty(*e);
    const ColliderId id = e->id;
    s.entries.push_back({id, std::move(e)});
    return id;
}

void PhysicsWorld::Touch(const BoxCollider& collider) {
    if (Entry* e = impl_->Find(collider.Id())) {
        impl_->MarkDirty(*e);
    }
}

void PhysicsWorld::Unregister(BoxCollider& collider) {
    Impl& s = *impl_;
    auto it = s.Lower(collider.Id());
    if (it == s.entries.end() || it->id != collider.Id() || it->entry == nullptr) {
        return;
    }
    Entry& e = *it->entry;
    auto forget = [&e](std::vector<Entry*>& list) {
        list.erase(std::remove(list.begin(), list.end(), &e), list.end());
    };
    s.TakeOut(e);
    Impl::SetLive(e, false);
    if (e.dirty) {
        forget(s.dirty);
    }
    if (e.moving) {
        forget(s.moving);
    }
    if (e.changed) {
        forget(s.changed);
    }
    NodeWatch& watch = *e.watch;
    forget(watch.entries);
    if (watch.entries.empty()) {
        e.owner->SetWatcher(nullptr);
        // A watch waiting in the list of changed nodes is freed at the next step.
        if (!watch.queued) {
            s.freeWatches.push_back(&watch);
        }
    }
    s.retired.push_back({e.id, e.node, std::move(e.partners)});
    it->entry.reset();
    ++s.released;
}

} // namespace cw
