#include "platform/runtime/World.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"

#include <algorithm>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("runtime");
}

// Components of the subtree's nodes that are active in the hierarchy, parents' before
// children's, in component order. A node inactive in the hierarchy has only inactive
// nodes below it, whose components have all been told of their deactivation: a teardown
// passes over the pool's parked cubes without reading them.
void CollectActivePreOrder(Node& node, std::vector<Component*>& out) {
    if (!node.ActiveInHierarchy()) {
        return;
    }
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        out.push_back(node.ComponentAt(i));
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        CollectActivePreOrder(*node.Child(i), out);
    }
}

// Components of a subtree, children's before their parent's.
void CollectPostOrder(Node& node, std::vector<Component*>& out) {
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        CollectPostOrder(*node.Child(i), out);
    }
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        out.push_back(node.ComponentAt(i));
    }
}

std::size_t CountNodes(const Node& node) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        n += CountNodes(*node.Child(i));
    }
    return n;
}

} // namespace

World::World(Random& random)
    : random_(random), tweens_(std::make_unique<TweenManager>(random)),
      physics_(std::make_unique<PhysicsWorld>()), active_(std::make_unique<Scene>(*this, "", -1)),
      persistent_(std::make_unique<Scene>(*this, "persistent", -1)) {}

World::~World() {
    // Tear down like a scene unload, so components release what they hold (colliders,
    // event handlers) through their own hooks while the services still exist.
    for (Scene* scene : {active_.get(), persistent_.get()}) {
        std::vector<WeakRef<Node>> roots;
        RootsOf(*scene, roots);
        TearDown(roots);
    }
    routines_.Clear();
}

// ---- scenes -----------------------------------------------------------------------------

void World::RegisterScene(SceneDefinition definition) {
    const int index = definition.buildIndex;
    scenes_[index] = std::move(definition);
}

bool World::LoadSceneAsync(int buildIndex) {
    if (scenes_.find(buildIndex) == scenes_.end()) {
        Log().Error("no scene with build index {}", buildIndex);
        return false;
    }
    pendingLoads_.push_back({buildIndex, time_.FrameCount()});
    return true;
}

bool World::LoadSceneAsync(const std::string& name) {
    for (const auto& [index, def] : scenes_) {
        if (def.name == name) {
            return LoadSceneAsync(index);
        }
    }
    Log().Error("no scene named '{}'", name);
    return false;
}

void World::MakePersistent(Node& node) {
    if (node.Parent() != nullptr) {
        Log().Error("only a root node can persist across scene loads ('{}' has a parent)",
                    node.Name());
        return;
    }
    Scene& from = node.GetScene();
    if (&from == persistent_.get()) {
        return;
    }
    auto it = std::find_if(from.roots_.begin(), from.roots_.end(),
                           [&](const std::unique_ptr<Node>& n) { return n.get() == &node; });
    StructureChanged();
    persistent_->roots_.push_back(std::move(*it));
    from.roots_.erase(it);
    node.MoveToScene(*persistent_);
}

int World::AddSceneLoaded(SceneLoadedHandler handler) {
    const int id = nextSceneLoadedId_++;
    sceneLoaded_.emplace_back(id, std::move(handler));
    return id;
}

void World::RemoveSceneLoaded(int id) {
    sceneLoaded_.erase(std::remove_if(sceneLoaded_.begin(), sceneLoaded_.end(),
                                      [id](const auto& h) { return h.first == id; }),
                       sceneLoaded_.end());
}

void World::AddSceneLoadObserver(SceneLoadObserver& observer) {
    loadObservers_.push_back(&observer);
}

void World::RemoveSceneLoadObserver(SceneLoadObserver& observer) {
    loadObservers_.erase(std::remove(loadObservers_.begin(), loadObservers_.end(), &observer),
                         loadObservers_.end());
}

void World::CompleteSceneLoad() {
    // A load requested during frame N completes at the start of frame N + 1.
    if (pendingLoads_.empty() || pendingLoads_.front().second >= time_.FrameCount()) {
        return;
    }
    const int index = pendingLoads_.front().first;
    pendingLoads_.erase(pendingLoads_.begin());
    const SceneDefinition& def = scenes_.at(index);
    // Observers removed by an earlier call (one destroyed with the old scene) are skipped.
    const auto notify = [this](auto&& call) {
        const auto observers = loadObservers_;
        for (SceneLoadObserver* observer : observers) {
            if (std::find(loadObservers_.begin(), loadObservers_.end(), observer) !=
                loadObservers_.end()) {
                call(*observer);
            }
        }
    };
    notify([this](SceneLoadObserver& observer) { observer.BeforeUnload(*active_); });

    std::vector<WeakRef<Node>> roots = spareRoots_.Take();
    RootsOf(*active_, roots);
    TearDown(roots);
    spareRoots_.GiveBack(std::move(roots));
    FlushDestroyed();
    notify([](SceneLoadObserver& observer) { observer.AfterUnload(); });

    active_ = std::make_unique<Scene>(*this, def.name, def.buildIndex);
    BeginBuild();
    def.build(*active_);
    EndBuild();

    const auto handlers = sceneLoaded_;
    for (const auto& [id, handler] : handlers) {
        handler(*active_, LoadMode::Single);
    }
    notify([this](SceneLoadObserver& observer) { observer.AfterLoad(*active_); });
}

// ---- nodes ------------------------------------------------------------------------------

Scene& World::TargetScene() {
    return *active_;
}

Node& World::CreateNode(std::string name) {
    return TargetScene().CreateNode(std::move(name));
}

Node& World::Instantiate(const Template& tmpl, Node* parent) {
    BeginBuild();
    Node& root = parent ? parent->CreateChild(tmpl.Name()) : TargetScene().CreateNode(tmpl.Name());
    tmpl.BuildInto(root);
    EndBuild();
    return root;
}

Node& World::Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation,
                         Node* parent) {
    BeginBuild();
    Node& root = parent ? parent->CreateChild(tmpl.Name()) : TargetScene().CreateNode(tmpl.Name());
    tmpl.BuildInto(root);
    root.SetRotation(rotation);
    root.SetPosition(position);
    EndBuild();
    return root;
}

Node& World::InstantiateInactive(const Template& tmpl) {
    BeginBuild();
    Node& root = TargetScene().CreateNode(tmpl.Name());
    // Inactive before anything is built below it, so no component sees an activation.
    root.SetActive(false);
    tmpl.BuildInto(root);
    // Should the template have activated its root, its components are not created yet.
    root.SetActive(false);
    EndBuild();
    return root;
}

void World::EndBuild() {
    if (--buildDepth_ > 0) {
        return;
    }
    // Creation hooks run once the whole tree exists, in the order components were added.
    // The list is swapped with a kept one rather than moved out and freed: every pooled
    // cube is a build of its own, and growing a new list for each cost more than its
    // hooks. A hook that builds again (depth back to 0) fills the other list.
    std::vector<std::pair<Component*, std::uint8_t>> pending = spareCreate_.Take();
    pending.swap(pendingCreate_);
    for (const auto& [c, hooks] : pending) {
        CreateComponent(*c, hooks);
    }
    spareCreate_.GiveBack(std::move(pending));
}

void World::RegisterComponent(Component& component, std::uint8_t stepHooks) {
    if (buildDepth_ > 0) {
        pendingCreate_.emplace_back(&component, stepHooks);
    } else {
        CreateComponent(component, stepHooks);
    }
}

void World::CreateComponent(Component& c, std::uint8_t stepHooks) {
    if (c.created_ || c.destroyed_) {
        return;
    }
    c.created_ = true;
    c.registryIndex_ = components_.size();
    components_.push_back(&c);
    stepHooks_.push_back(stepHooks);
    c.OnCreate();
    NotifyActivity(c);
}

void World::NotifyActivity(const std::vector<Component*>& components) {
    for (Component* c : components) {
        NotifyActivity(*c);
    }
}

void World::NotifyActivity(Component& c) {
    if (!c.created_ || c.destroyed_) {
        return;
    }
    // Read the state at call time: an earlier hook may have changed it again.
    const bool want = c.IsActiveAndEnabled();
    if (want && !c.activeNotified_) {
        c.activeNotified_ = true;
        AddActive(c);
        if (!c.started_) {
            startQueue_.push_back(&c);
        }
        c.OnActivate();
    } else if (!want && c.activeNotified_) {
        c.activeNotified_ = false;
        RemoveActive(c);
        routines_.StopAll(c);
        c.OnDeactivate();
    }
}

void World::Deactivate(Node& node) {
    std::vector<Component*> comps = spareComponents_.Take();
    CollectActivePreOrder(node, comps);
    std::vector<Node*> stack = spareNodes_.Take();
    stack.push_back(&node);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n->activeInHierarchy_) {
            continue; // and so is everything below it
        }
        n->activeInHierarchy_ = false;
        for (std::size_t i = 0; i < n->ChildCount(); ++i) {
            stack.push_back(n->Child(i));
        }
    }
    spareNodes_.GiveBack(std::move(stack));
    NotifyActivity(comps);
    spareComponents_.GiveBack(std::move(comps));
}

void World::QueueDestroy(Node& node) {
    destroyQueue_.emplace_back(&node);
}

void World::FlushDestroyed() {
    // Destruction hooks may destroy more nodes; keep going until the queue is empty.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        TearDown(queue);
    }
}

void World::TearDown(const std::vector<WeakRef<Node>>& nodes) {
    for (const WeakRef<Node>& ref : nodes) {
        if (Node* n = ref.Get()) {
            Deactivate(*n);
        }
    }
    for (const WeakRef<Node>& ref : nodes) {
        if (Node* n = ref.Get()) {
            DestroyNow(*n);
        }
    }
}

void World::RootsOf(const Scene& scene, std::vector<WeakRef<Node>>& roots) {
    roots.clear();
    roots.reserve(scene.RootCount());
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        roots.emplace_back(scene.Root(i));
    }
}

void World::DestroyNow(Node& node) {
    StructureChanged();
    std::vector<Component*> comps = spareComponents_.Take();
    CollectPostOrder(node, comps);
    for (Component* c : comps) {
        if (c->destroyed_) {
            continue;
        }
        routines_.StopAll(*c);
        const bool wasCreated = c->created_;
        c->destroyed_ = true;
        if (wasCreated) {
            components_[c->registryIndex_] = nullptr;
            if (c->activeNotified_) {
                c->activeNotified_ = false;
                RemoveActive(*c);
            }
            needsCompact_ = true;
            c->OnDestroy();
        }
    }
    // Forget raw pointers that are about to dangle.
    auto dying = [&](Component* c) { return c != nullptr && c->destroyed_; };
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), dying),
                      startQueue_.end());
    pendingCreate_.erase(std::remove_if(pendingCreate_.begin(), pendingCreate_.end(),
                                        [&](const auto& entry) { return dying(entry.first); }),
                         pendingCreate_.end());

    auto& list = node.SiblingList();
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const std::unique_ptr<Node>& n) { return n.get() == &node; });
    if (it != list.end()) {
        std::unique_ptr<Node> owned = std::move(*it);
        list.erase(it);
        owned.reset();
    }
    spareComponents_.GiveBack(std::move(comps));
}

// ---- loop -------------------------------------------------------------------------------

void World::RunStartPhase() {
    // Only components that became active since the last start phase can need a start;
    // inactive ones are queued again when they are first activated.
    auto batch = std::move(startQueue_);
    startQueue_.clear();
    std::sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
        return a->registryIndex_ < b->registryIndex_;
    });
    batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
    for (Component* c : batch) {
        if (c->started_ || c->destroyed_ || !c->IsActiveAndEnabled()) {
            continue;
        }
        c->started_ = true;
        c->OnStart();
    }
}

void World::AddActive(Component& c) {
    const std::uint8_t hooks = stepHooks_[c.registryIndex_];
    for (auto [list, bit] : {std::pair{&activePhysicsStep_, Node::kPhysicsStepHook},
                             std::pair{&activeFrame_, Node::kFrameHook}}) {
        if ((hooks & bit) != 0) {
            list->insert(std::lower_bound(list->begin(), list->end(), &c, ByCreation), &c);
        }
    }
}

void World::RemoveActive(Component& c) {
    for (auto* list : {&activePhysicsStep_, &activeFrame_}) {
        const auto it = std::lower_bound(list->begin(), list->end(), &c, ByCreation);
        if (it != list->end() && *it == &c) {
            list->erase(it);
        }
    }
}

bool World::ByCreation(const Component* a, const Component* b) {
    return a->registryIndex_ < b->registryIndex_;
}

void World::WalkActive(const std::vector<Component*>& list, void (Component::*hook)()) {
    // A snapshot: hooks that activate or deactivate components change the list for the
    // next walk only (nothing is destroyed during a walk, so the pointers stay valid).
    walk_.assign(list.begin(), list.end());
    for (Component* c : walk_) {
        if (c->started_ && c->IsActiveAndEnabled()) {
            (c->*hook)();
        }
    }
}

void World::RunPhysicsPhase() {
    WalkActive(activePhysicsStep_, &Component::OnPhysicsStep);
    physics_->Step();
}

void World::RunFramePhase() {
    WalkActive(activeFrame_, &Component::OnFrame);
}

void World::Compact() {
    if (!needsCompact_) {
        return;
    }
    needsCompact_ = false;
    std::size_t out = 0;
    // Indices are renumbered in the same order, so the active lists stay sorted.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (Component* c = components_[i]) {
            c->registryIndex_ = out;
            stepHooks_[out] = stepHooks_[i];
            components_[out++] = c;
        }
    }
    components_.resize(out);
    stepHooks_.resize(out);
}

void World::Frame(Ticks duration) {
    time_.BeginFrame(duration);

    CompleteSceneLoad();
    FlushDestroyed();

    RunStartPhase();
    FlushDestroyed();

    physicsAccumulator_ += time_.DeltaTicks();
    while (physicsAccumulator_ >= Time::kPhysicsStep) {
        physicsAccumulator_ -= Time::kPhysicsStep;
        RunPhysicsPhase();
        FlushDestroyed();
    }

    RunFramePhase();
    FlushDestroyed();

    routines_.Step(time_.NowTicks(), time_.FrameCount());
    FlushDestroyed();

    tweens_->Update(time_);
    FlushDestroyed();

    Compact();
}

void World::Quit() {
    if (quit_) {
        return;
    }
    quit_ = true;
    const auto snapshot = components_;
    for (Component* c : snapshot) {
        if (c && !c->destroyed_) {
            c->OnQuit();
        }
    }
}

std::size_t World::LiveComponentCount() const {
    return static_cast<std::size_t>(
        std::count_if(components_.begin(), components_.end(), [](Component* c) { return c; }));
}

std::size_t World::NodeCount() const {
    std::size_t n = 0;
    for (const Scene* scene : {active_.get(), persistent_.get()}) {
        for (std::size_t i = 0; i < scene->RootCount(); ++i) {
            n += CountNodes(*scene->Root(i));
        }
    }
    return n;
}

void World::ForEachNode(const std::function<void(Node&)>& fn) const {
    if (active_) {
        active_->ForEachNode(fn);
    }
    persistent_->ForEachNode(fn);
}

} // namespace cw
