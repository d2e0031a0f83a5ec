/*
 * Turns two level events and the avatar's z position into a distance covered and a total for the
 * displays. The level start fixes the start position and the total, and each frame then measures
 * against them. The displays are fed only after a start with a usable distance, and until
 * deactivation.
 */
#include "ui/RunProgress.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "level/LevelGenerator.h"
#include "levelend/Player.h"
#include "platform/runtime/Node.h"
#include "ui/ProgessComponent.h"

#include <algorithm>

void RunProgress::OnActivate() {
    subscriptions_.Add(EventManager::onLevelStarted, this, &RunProgress::OnLevelStarted);
    subscriptions_.Add(EventManager::onLevelEndEntrance, this, &RunProgress::OnLevelEndEntrance);
}

void RunProgress::OnDeactivate() {
    subscriptions_.Clear();
    running_ = false;
    atLevelEnd_ = false;
}

bool RunProgress::Positions(float& runner, float& end) const {
    const GameManager* manager = GameManager::instance.Get();
    if (manager == nullptr) {
        return false;
    }
    const Player* avatar = manager->player.Get();
    const LevelGenerator* generator = manager->levelGenerator.Get();
    const cw::Node* levelEnd = generator ? generator->levelEndPrefab.instance.Get() : nullptr;
    if (avatar == nullptr || levelEnd == nullptr) {
        return false;
    }
    runner = avatar->GetNode().Position().z;
    end = levelEnd->Position().z;
    return true;
}

void RunProgress::OnLevelStarted(std::int32_t /*level*/) {
    float runner = 0.0f;
    float end = 0.0f;
    // Requiring the end to lie ahead keeps total_ above zero while running, which the division in
    // the displays and the bounds of the clamp in OnFrame rely on.
    running_ = Positions(runner, end) && end > runner;
    atLevelEnd_ = false;
    startZ_ = runner;
    total_ = end - runner;
}

void RunProgress::OnLevelEndEntrance() {
    // The entrance lies before the level end's own position, and the displays ease behind
    // the avatar: stopping here left the bar at about 0.94.
    atLevelEnd_ = running_;
}

void RunProgress::OnFrame() {
    if (!running_) {
        return;
    }
    // After the entrance this full distance is sent without asking for positions, so the displays
    // keep easing even if the avatar or the level end is gone.
    float run = total_;
    if (!atLevelEnd_) {
        float runner = 0.0f;
        float end = 0.0f;
        // A missing object only skips this frame; running_ stays set, so feeding picks up once
        // both are found again.
        if (!Positions(runner, end)) {
            return;
        }
        // With a start at z 2 and an end at 102, an avatar at 52 gives 50 of 100. The end read
        // here is ignored, as the total stays as measured at the start.
        run = std::clamp(runner - startZ_, 0.0f, total_);
    }
    for (ProgessComponent* display : {progressBar, indicator}) {
        if (display != nullptr) {
            display->UpdateProgressUI(run, total_);
        }
    }
}
