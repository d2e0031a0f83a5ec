/*
 * Holds the node's drag component back behind a one-way flag: creation disables it and the first
 * level-start event enables it.
 */
#include "movement/SteeringStart.h"

#include "core/EventManager.h"
#include "platform/runtime/Node.h"
#include "platform/touch/DragTranslate.h"

void SteeringStart::OnTapToPlay(std::int32_t /*level*/) {
    // Without this return, a repeated level-start event would enable a drag that was switched off
    // after the first.
    if (started_) {
        return;
    }
    started_ = true;
    if (auto* drag = GetNode().GetComponent<cw::DragTranslate>()) {
        drag->SetEnabled(true);
    }
}

void SteeringStart::OnCreate() {
    if (auto* drag = GetNode().GetComponent<cw::DragTranslate>()) {
        drag->SetEnabled(false);
    }
}

void SteeringStart::OnActivate() {
    subscriptions_.Add(EventManager::onLevelStarted, this, &SteeringStart::OnTapToPlay);
}

void SteeringStart::OnDeactivate() {
    subscriptions_.Clear();
}
