#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Node.h"
#include "platform/services/Log.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <utility>

namespace cw {

namespace {

btVector3 ToBullet(const Vec3& v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBullet(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
// Bullet keeps filter bits in an int; layer 31 is its sign bit.
int FilterBits(std::uint32_t bits) {
    return static_cast<int>(bits);
}

// A registered collider and its object in the collision library. The fields after
// `object` hold what was last written, to tell what changed.
struct Entry {
    ColliderId id = 0;
    // The collider unregisters (removing this entry) before it goes, so this never
    // dangles; the weak references are for event snapshots, which outlive entries.
    BoxCollider* collider = nullptr;
    WeakRef<BoxCollider> colliderRef;
    WeakRef<Node> node;
    std::unique_ptr<btBoxShape> shape;
    btCollisionObject object;
    bool inWorld = false;
    bool live = false;
    bool awake = false;
    int layer = 0;
    std::uint32_t mask = 0;
    std::uint64_t poseVersion = 0;
    Vec3 centre{0.0f};
    Vec3 size{-1.0f};
    Vec3 halfExtents{-1.0f};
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

// The dispatcher, keeping the pairs found touching among those tested in this step.
class ContactDispatcher final : public btCollisionDispatcher {
public:
    explicit ContactDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {}

    std::vector<PairKey> touched;
    btManifoldArray manifolds;
};

// The dispatcher's near callback: runs for every broadphase pair in each step.
// - A pair of two resting objects is not tested; its contact stays as it was.
// - Box pairs keep contact points from step to step and only drop a point once it
//   separates; a point whose normal flipped while one box passed through the other reads
//   ever deeper as they separate and would keep the contact forever. So a pair that is tested
//   starts from no points, and its contact is what overlaps now.
void TestPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
              const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->isActive() && !b->isActive()) {
        return;
    }
    auto& contacts = static_cast<ContactDispatcher&>(dispatcher);
    btManifoldArray& manifolds = contacts.manifolds;
    if (pair.m_algorithm != nullptr) {
        manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) {
            manifolds[i]->clearManifold();
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (pair.m_algorithm == nullptr) {
        return;
    }
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) {
        const btPersistentManifold& m = *manifolds[i];
        for (int p = 0; p < m.getNumContacts(); ++p) {
            if (m.getContactPoint(p).getDistance() < 0.0f) {
                contacts.touched.push_back(
                    MakePairKey(static_cast<const Entry*>(a->getUserPointer())->id,
                                static_cast<const Entry*>(b->getUserPointer())->id));
                return;
            }
        }
    }
}

} // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    ContactDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    LayerMatrix layers;
    // Every registered collider, by ascending id.
    std::vector<std::unique_ptr<Entry>> entries;
    // Entries written in the last step (awake in the collision library).
    std::vector<Entry*> moving;
    // Nodes of colliders unregistered since the last step, for delivering their ends.
    std::vector<std::pair<ColliderId, WeakRef<Node>>> retired;
    // Pairs in contact as of the last step, sorted.
    std::vector<PairKey> contacts;
    std::vector<PairKey> found;
    std::vector<PairKey> begins;
    std::vector<PairKey> ends;
    std::vector<Event> events;
    std::vector<WeakRef<Component>> receivers;
    ColliderId nextId = 1;
    std::uint64_t pushes = 0;
    bool stepping = false;

    Impl() {
        // Only awake (written this step) objects get their bounds recomputed; resting ones
        // have not moved.
        world.setForceUpdateAllAabbs(false);
        dispatcher.setNearCallback(&TestPair);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        // Take the objects out of the collision world before the entries that own them go.
        for (auto& e : entries) {
            if (e->inWorld) {
                world.removeCollisionObject(&e->object);
            }
        }
    }

    std::vector<std::unique_ptr<Entry>>::iterator Lower(ColliderId id) {
        return std::lower_bound(
            entries.begin(), entries.end(), id,
            [](const std::unique_ptr<Entry>& e, ColliderId v) { return e->id < v; });
    }
    Entry* Find(ColliderId id) {
        auto it = Lower(id);
        return it != entries.end() && (*it)->id == id ? it->get() : nullptr;
    }

    void Sync();
    void WritePose(Entry& e, const BoxCollider& collider, const Node& node);
    void Disable(Entry& e);
    void Collect();
    void Capture();
    void Deliver(const Event& event);
};

void PhysicsWorld::Impl::Sync() {
    for (Entry* e : moving) {
        e->object.forceActivationState(ISLAND_SLEEPING);
        e->awake = false;
    }
    moving.clear();

    for (auto& owned : entries) {
        Entry& e = *owned;
        const BoxCollider* collider = e.collider;
        if (!collider->IsActiveAndEnabled()) {
            if (e.live) {
                Disable(e);
            }
            continue;
        }
        const Node& node = collider->GetNode();
        const int layer = node.Layer();
        const std::uint32_t mask = layers.Row(layer);
        const bool poseChanged = node.PoseVersion() != e.poseVersion ||
                                 collider->Centre() != e.centre || collider->Size() != e.size;
        const bool filterChanged = !e.live || layer != e.layer || mask != e.mask;
        if (!poseChanged && !filterChanged) {
            continue;
        }
        if (poseChanged) {
            WritePose(e, *collider, node);
        }
        e.layer = layer;
        e.mask = mask;
        const int group = FilterBits(LayerMatrix::Bit(layer));
        if (!e.inWorld) {
            world.addCollisionObject(&e.object, group, FilterBits(mask));
            e.inWorld = true;
        } else if (filterChanged) {
            // The broadphase checks filters only when it adds a pair: re-creating the proxy
            // drops the pairs the new filter excludes and finds the ones it now admits.
            btBroadphaseProxy* proxy = e.object.getBroadphaseHandle();
            proxy->m_collisionFilterGroup = group;
            proxy->m_collisionFilterMask = FilterBits(mask);
            world.refreshBroadphaseProxy(&e.object);
        }
        e.live = true;
        // Awake objects are tested against what they overlap; a pair of two sleeping ones
        // keeps its last result (neither has changed since).
        e.object.forceActivationState(DISABLE_DEACTIVATION);
        e.awake = true;
        moving.push_back(&e);
        ++pushes;
    }
}

void PhysicsWorld::Impl::WritePose(Entry& e, const BoxCollider& collider, const Node& node) {
    const Vec3 half = glm::abs(collider.Size() * node.LossyScale()) * 0.5f;
    if (!e.shape || half != e.halfExtents) {
        auto shape = std::make_unique<btBoxShape>(ToBullet(half));
        e.object.setCollisionShape(shape.get());
        e.shape = std::move(shape);
        e.halfExtents = half;
    }
    const btTransform pose(ToBullet(glm::normalize(node.Rotation())),
                           ToBullet(node.TransformPoint(collider.Centre())));
    e.object.setWorldTransform(pose);
    e.poseVersion = node.PoseVersion();
    e.centre = collider.Centre();
    e.size = collider.Size();
}

void PhysicsWorld::Impl::Disable(Entry& e) {
    // An empty filter keeps the proxy from new pairs; the existing ones (and their
    // contact points) must be removed explicitly.
    btBroadphaseProxy* proxy = e.object.getBroadphaseHandle();
    proxy->m_collisionFilterGroup = 0;
    proxy->m_collisionFilterMask = 0;
    broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, &dispatcher);
    e.live = false;
    ++pushes;
}

void PhysicsWorld::Impl::Collect() {
    found.swap(dispatcher.touched);
    dispatcher.touched.clear();
    // Pairs of two resting colliders were not tested: they touch as they did.
    for (PairKey key : contacts) {
        const Entry* lo = Find(PairLow(key));
        const Entry* hi = Find(PairHigh(key));
        if (lo != nullptr && hi != nullptr && lo->live && hi->live && !lo->awake && !hi->awake) {
            found.push_back(key);
        }
    }
    SortUniquePairs(found);
    DiffPairs(contacts, found, begins, ends);
    std::swap(contacts, found);
}

void PhysicsWorld::Impl::Capture() {
    events.clear();
    auto side = [this](Event& event, int index, ColliderId id) {
        if (Entry* e = Find(id)) {
            event.colliders[index] = e->colliderRef;
            event.nodes[index] = e->node;
            return;
        }
        for (const auto& [retiredId, node] : retired) {
            if (retiredId == id) {
                event.nodes[index] = node;
            }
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
    for (auto& e : impl_->entries) {
        e->collider->physics_ = nullptr;
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!LayerMatrix::IsValid(a) || !LayerMatrix::IsValid(b)) {
        GetLogger("physics").Error(
            "PhysicsWorld::SetLayerCollision: layer pair ({}, {}) is outside 0-31; ignored", a, b);
        return;
    }
    impl_->layers.Set(a, b, collide);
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

    s.Sync();
    s.world.performDiscreteCollisionDetection();
    s.Collect();
    s.Capture();
    // The events are a snapshot: handlers cannot step again, and whatever they change
    // is seen by the next Step().
    for (const Event& event : s.events) {
        s.Deliver(event);
    }
}

std::size_t PhysicsWorld::ColliderCount() const {
    return impl_->entries.size();
}

std::size_t PhysicsWorld::ContactCount() const {
    return impl_->contacts.size();
}

std::vector<ContactPair> PhysicsWorld::Contacts() const {
    std::vector<ContactPair> out;
    out.reserve(impl_->contacts.size());
    for (PairKey key : impl_->contacts) {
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
    auto e = std::make_unique<Entry>();
    e->id = impl_->nextId++;
    e->collider = &collider;
    e->colliderRef = &collider;
    e->node = &collider.GetNode();
    e->object.setUserPointer(e.get());
    const ColliderId id = e->id;
    impl_->entries.push_back(std::move(e));
    return id;
}

void PhysicsWorld::Unregister(BoxCollider& collider) {
    Impl& s = *impl_;
    auto it = s.Lower(collider.Id());
    if (it == s.entries.end() || (*it)->id != collider.Id()) {
        return;
    }
    Entry& e = **it;
    if (e.inWorld) {
        s.world.removeCollisionObject(&e.object);
    }
    s.moving.erase(std::remove(s.moving.begin(), s.moving.end(), &e), s.moving.end());
    s.retired.emplace_back(e.id, e.node);
    s.entries.erase(it);
}

} // namespace cw
