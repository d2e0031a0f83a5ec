#pragma once

// Feeds the HUD's progress bar and indicator once per frame during the run: the distance
// the avatar has run since the tap over the distance from its start to the level end.
// It stops when the avatar enters the level end (the displays then show the whole way).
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
    float startZ_ = 0.0f;
    float total_ = 0.0f;
};
