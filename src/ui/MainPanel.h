#pragma once

// A touch surface of the main screen: a press on it starts the run.
#include "platform/runtime/Component.h"
#include "platform/ui/PointerEvents.h"

class MainPanel final : public cw::Component, public cw::PointerDownHandler {
public:
    // Starts the run through the game manager, then shows the HUD.
    void OnPointerDown(const cw::PointerEvent& eventData) override;
};
