/*
 * Passes a component's enabled switch and its timed routines on to the World that its node belongs
 * to.
 */
#include "platform/runtime/Component.h"

#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"

namespace cw {

World& Component::GetWorld() const {
    return node_->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    // Stored before the World is told, so that IsActiveAndEnabled already gives the new answer
    // during NotifyActivity.
    enabled_ = enabled;
    GetWorld().NotifyActivity(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!IsActiveAndEnabled()) {
        // A component not yet attached has no node and also counts as inactive, hence the fallback
        // name.
        GetLogger("runtime").Warning("routine not started: component on '{}' is inactive",
                                     node_ ? node_->Name() : std::string("?"));
        return 0;
    }
    World& world = GetWorld();
    return world.Routines().Start(*this, std::move(routine), world.GetTime().NowTicks(),
                                  world.GetTime().FrameCount());
}

void Component::StopRoutine(RoutineId id) {
    GetWorld().Routines().Stop(id);
}

void Component::StopAllRoutines() {
    GetWorld().Routines().StopAll(*this);
}

} // namespace cw
