#pragma once

// The World runs one game: it owns the scenes and their nodes, the clock, the routine
// scheduler, the tweens and the collision world, and it is the one place that decides
// the order of every hook.
//
// One frame (Frame()), in this order:
//   1. Clock: the frame's duration is added to game time; the frame counter grows.
//   2. Scene load: if a load was requested in an earlier frame, the current scene is
//      unloaded (every component deactivated, then every node destroyed) and the new
//      one built (creation and activation hooks, parents before children), then the
//      scene-loaded handlers run. Load observers (SceneLoadObserver) are called before
//      the teardown, after it, and last.
//   3. Start: OnStart of every active component that has not started yet, in creation
//      order.
//   4. Physics, zero or more fixed steps (Time::kPhysicsStep) to catch up with game
//      time: OnPhysicsStep of every active component, then the collision world finds
//      contacts and delivers ends and begins.
//   5. Frame: OnFrame of every active component, in creation order.
//   6. Routines: every routine whose wait is over resumes.
//   7. Tweens and delayed calls advance.
// The walks of phases 4 and 5 skip components whose type keeps Component's own (empty)
// hook, which changes nothing they would see (see Node::StepHooksOf).
// After each phase the structural changes queued during it are applied: nodes
// destroyed with Node::Destroy (deactivation, then destruction, children first). New
// nodes and components can be created at any time; they join the walks of the next
// phase that starts after their creation, so a walk never sees its list change.
//
// Activation hooks (OnActivate / OnDeactivate) run at once when SetActive or
// SetEnabled is called, after the whole subtree's flags have been updated, parents'
// components before children's.
#include "platform/runtime/Component.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Services.h"
#include "platform/runtime/SpareList.h"
#include "platform/runtime/Template.h"
#include "platform/runtime/Time.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cw {

class Random;
class TweenManager;
class PhysicsWorld;

// Watches every scene load from outside the scenes (the leak audit, SceneLoadAudit.h).
class SceneLoadObserver {
public:
    virtual ~SceneLoadObserver() = default;
    // Before the outgoing scene is torn down.
    virtual void BeforeUnload(Scene& outgoing) = 0;
    // Once every node of the outgoing scene has been destroyed, before the new one is built.
    virtual void AfterUnload() = 0;
    // Once the new scene is built and every scene-loaded handler has run, before the new
    // scene's first start phase.
    virtual void AfterLoad(Scene& loaded) = 0;
};

class World {
public:
    // random is the game's one generator; it must outlive the world.
    explicit World(Random& random);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // ---- services ----------------------------------------------------------------------
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Random& Rand() { return random_; }
    RoutineScheduler& Routines() { return routines_; }
    TweenManager& Tweens() { return *tweens_; }
    PhysicsWorld& Physics() { return *physics_; }
    // The application's services (store, haptics, analytics, resources).
    Services& GetServices() { return services_; }
    void SetServices(const Services& services) { services_ = services; }

    // ---- scenes ------------------------------------------------------------------------
    // Registers a scene under its build index and name.
    void RegisterScene(SceneDefinition definition);
    // Requests a load by build index or name; it completes at the start of a later
    // frame. Returns false (and logs an error) for an unknown scene.
    bool LoadSceneAsync(int buildIndex);
    bool LoadSceneAsync(const std::string& name);
    // True while a requested load has not completed.
    bool IsSceneLoadPending() const { return !pendingLoads_.empty(); }
    // The scene loaded last (nullptr before the first load).
    Scene* ActiveScene() const { return active_.get(); }
    // The scene of the nodes that survive every load.
    Scene& PersistentScene() { return *persistent_; }
    // Moves a root node (and its subtree) to the persistent scene.
    void MakePersistent(Node& node);

    using SceneLoadedHandler = std::function<void(Scene&, LoadMode)>;
    // Calls handler after every scene load; returns an id for RemoveSceneLoaded.
    int AddSceneLoaded(SceneLoadedHandler handler);
    void RemoveSceneLoaded(int id);
    // Calls observer at the three points of every later scene load (see SceneLoadObserver);
    // the observer must be removed before it is destroyed.
    void AddSceneLoadObserver(SceneLoadObserver& observer);
    void RemoveSceneLoadObserver(SceneLoadObserver& observer);

    // ---- nodes -------------------------------------------------------------------------
    // A new root node in the active scene (or the persistent scene before any load).
    Node& CreateNode(std::string name);
    // Builds a copy of tmpl with the template's own pose, as a root of the active
    // scene, or as a child of parent (keeping the template's local pose).
    Node& Instantiate(const Template& tmpl, Node* parent = nullptr);
    // Builds a copy of tmpl at a world position and rotation.
    Node& Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation,
                      Node* parent = nullptr);
    // Builds a copy of tmpl with the template's own pose, as an inactive root of the
    // active scene: its components are created but not activated (nor queued to start)
    // until the node is first activated. A stock of parked copies is made this way
    // without activating and at once deactivating each of them.
    Node& InstantiateInactive(const Template& tmpl);

    // Changes whenever a node is created, destroyed, re-parented, reordered among its
    // siblings, re-tagged or given a component (not when it moves or is (de)activated),
    // so that a cache built from the node tree knows when to build itself again.
    std::uint64_t StructureVersion() const { return structureVersion_; }
    // Calls fn for every node of the active scene (if any), then of the persistent scene.
    void ForEachNode(const std::function<void(Node&)>& fn) const;

    // ---- loop --------------------------------------------------------------------------
    // Advances one frame of the given real duration (see the order above).
    void Frame(Ticks duration);
    // Calls OnQuit of every live component (once); the caller then destroys the world.
    void Quit();
    bool HasQuit() const { return quit_; }

    // ---- introspection (tests, debug overlay) ---------------------------------------------
    std::size_t LiveComponentCount() const;
    std::size_t NodeCount() const;

private:
    friend class Node;
    friend class Component;

    // Construction: while > 0, new components wait for the build to finish.
    void BeginBuild() { ++buildDepth_; }
    void StructureChanged() { ++structureVersion_; }
    void EndBuild();
    // stepHooks: the Node::StepHooks bits of the component's type.
    void RegisterComponent(Component& component, std::uint8_t stepHooks);
    void CreateComponent(Component& component, std::uint8_t stepHooks);
    // Runs the activation or deactivation hook of each component whose state differs from
    // the one it was last told of.
    void NotifyActivity(const std::vector<Component*>& components);
    void NotifyActivity(Component& component);
    void Deactivate(Node& node);
    void QueueDestroy(Node& node);
    void FlushDestroyed();
    void DestroyNow(Node& node);
    // The teardown walk of a scene unload, the world's end and the destroyed-node flush:
    // every node of nodes is deactivated, then every one still alive destroyed, so that
    // components release what they hold in others (handlers, colliders) while those
    // still exist. A node gone meanwhile (destroyed by an earlier one's hooks) is skipped.
    void TearDown(const std::vector<WeakRef<Node>>& nodes);
    // Weak references to the roots of scene, in order, into roots (emptied first).
    static void RootsOf(const Scene& scene, std::vector<WeakRef<Node>>& roots);
    void CompleteSceneLoad();
    void RunStartPhase();
    void RunPhysicsPhase();
    void RunFramePhase();
    // Calls hook on every started, active component of list, in creation order.
    void WalkActive(const std::vector<Component*>& list, void (Component::*hook)());
    void AddActive(Component& c);
    void RemoveActive(Component& c);
    static bool ByCreation(const Component* a, const Component* b);
    void Compact();
    Scene& TargetScene();

    Time time_;
    Random& random_;
    RoutineScheduler routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<PhysicsWorld> physics_;
    Services services_;

    std::map<int, SceneDefinition> scenes_;
    // Requested loads: build index and the frame in which each was requested.
    std::vector<std::pair<int, std::int64_t>> pendingLoads_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::pair<int, SceneLoadedHandler>> sceneLoaded_;
    std::vector<SceneLoadObserver*> loadObservers_;
    int nextSceneLoadedId_ = 1;

    int buildDepth_ = 0;
    std::vector<std::pair<Component*, std::uint8_t>> pendingCreate_;
    // Every created, not destroyed component, in creation order (nullptr = destroyed,
    // removed at the end of the frame), and the Node::StepHooks bits of each.
    std::vector<Component*> components_;
    std::vector<std::uint8_t> stepHooks_;
    // The active components (those that have had OnActivate) whose type has its own
    // OnPhysicsStep / OnFrame, in creation order: the walks touch neither parked
    // components (pooled cubes) nor those whose hook would do nothing.
    std::vector<Component*> activePhysicsStep_;
    std::vector<Component*> activeFrame_;
    std::vector<Component*> walk_;
    // Components that became active and have not started yet.
    std::vector<Component*> startQueue_;
    bool needsCompact_ = false;
    std::vector<WeakRef<Node>> destroyQueue_;
    // The working lists' buffers: of changed or torn-down components, of the nodes a
    // deactivation walks, of the creation list and of a scene unload's roots.
    SpareList<Component*> spareComponents_;
    SpareList<Node*> spareNodes_;
    SpareList<std::pair<Component*, std::uint8_t>> spareCreate_;
    SpareList<WeakRef<Node>> spareRoots_;
    Ticks physicsAccumulator_ = 0;
    std::uint64_t structureVersion_ = 0;
    bool quit_ = false;
};

} // namespace cw
