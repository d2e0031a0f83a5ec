/*
 * Shows two texts at the start of the tutorial level and hides them after a stack sort finds
 * enough cubes gathered. The sort handler is subscribed only while the component is active, and
 * the static hasShown carries the outcome over to later scenes.
 */
#include "level/TutorialGate.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "core/StoreKeys.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"

#include <utility>

namespace {

// The level whose game scene shows the texts.
constexpr std::int32_t kTutorialLevel = 1;

// Null when there is no game manager or it has no model; both callers then leave the texts alone.
Model* TheModel() {
    GameManager* manager = GameManager::instance.Get();
    return manager ? manager->model.get() : nullptr;
}

} // namespace

TutorialGate::TutorialGate(cw::WeakRef<cw::TextLabel> tutorial0,
                           cw::WeakRef<cw::TextLabel> tutorial1)
    : tutorial0_(std::move(tutorial0)), tutorial1_(std::move(tutorial1)) {}

void TutorialGate::OnActivate() {
    subscriptions_.Add(EventManager::onStackSortCompleted, this,
                       &TutorialGate::OnStackSortCompleted);
}

void TutorialGate::OnDeactivate() {
    subscriptions_.Clear();
}

void TutorialGate::OnStart() {
    Model* model = TheModel();
    if (!model || model->GetData(cubeway::storekeys::kLevel) != kTutorialLevel) {
        return;
    }
    if (hasShown) {
        return;
    }
    SetTextsActive(true);
}

void TutorialGate::OnStackSortCompleted(StackList& /*list*/) {
    const Model* model = TheModel();
    // A count of 10 returns here, 11 goes on to hide the texts.
    if (!model || model->inGameCollection.cubeCount < kCubesToHide) {
        return;
    }
    SetTextsActive(false);
    hasShown = true;
}

void TutorialGate::SetTextsActive(bool active) {
    for (const auto* text : {&tutorial0_, &tutorial1_}) {
        if (cw::TextLabel* label = text->Get()) {
            label->GetNode().SetActive(active);
        }
    }
}
