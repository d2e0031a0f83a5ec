#pragma once

// Feeds the HUD's progress bar and indicator once per frame during the run: the distance
// the avatar has run since the tap over the distance from its start to the level end.
// From the moment the avatar enters the level end the displays are fed the whole way, so
// they ease on to full while the level ends.
#include "platform/runtime/Component.h"

#include <cstdint>

class ProgessComponent;

class RunProgress final : public cw::Component {
public:
    // The HUD's two displays (set by the scene).
    ProgessComponent* progressBar = nullptr;
    ProgessComponent* indicator = nullptr;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

private:
    void OnLevelStarted(std::int32_t level);
    void OnLevelEndEntrance();
    // The avatar's and the level end's forward positions, when both exist.
    bool Positions(float& runner, float& end) const;

    bool running_ = false;
    bool atLevelEnd_ = false;
    float startZ_ = 0.0f;
    float total_ = 0.0f;
    cw::Subscriptions subscriptions_;
};
