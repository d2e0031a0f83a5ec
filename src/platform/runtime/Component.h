#pragma once

// The base of every behaviour attached to a node.
//
// Hooks, in the order the World calls them (the full frame order is in World.h):
//   OnCreate      once, when the component joins a live node (after the whole scene or
//                 template it belongs to has been built)
//   OnActivate    each time the component becomes active and enabled (right after
//                 OnCreate if it already is)
//   OnStart       once, before the component's first OnPhysicsStep or OnFrame
//   OnPhysicsStep every physics step while active
//   OnFrame       every frame while active
//   OnDeactivate  each time it stops being active and enabled: the node or an ancestor
//                 deactivated, the component disabled, its scene unloaded, or it is
//                 being destroyed
//   OnDestroy     once, when the component is destroyed
//   OnQuit        once, when the application quits (before scenes are torn down)
// Contacts: OnContactBegin / OnContactEnd, in the physics step, while active.
#include "platform/runtime/Node.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Subscriptions.h"
#include "platform/runtime/WeakRef.h"

#include <cstddef>

namespace cw {

class World;

class Component : public Tracked {
public:
    Component() = default;
    ~Component() override = default;

    // The node this component is attached to.
    Node& GetNode() const { return *node_; }
    World& GetWorld() const;

    // The component's own switch; a disabled component gets no hooks but creation and
    // destruction.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on a node active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const {
        return !destroyed_ && enabled_ && node_ != nullptr && node_->ActiveInHierarchy();
    }

    // ---- hooks (see the order above) ----------------------------------------------------
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnDeactivate() {}
    virtual void OnDestroy() {}
    virtual void OnQuit() {}
    virtual void OnContactBegin(Node& /*other*/) {}
    virtual void OnContactEnd(Node& /*other*/) {}

    // ---- timed routines ----------------------------------------------------------------
    // Starts a routine on this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

private:
    friend class Node;
    friend class World;

    Node* node_ = nullptr;
    std::size_t registryIndex_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool activeNotified_ = false;
    bool destroyed_ = false;
};

} // namespace cw
