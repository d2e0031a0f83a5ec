#pragma once

// Drives a world's UI the way a player does: a mouse press and release at an element's
// centre (in screen pixels) go through the input, the canvas's event system and the
// element's button in one frame.
#include "platform/input/Input.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

#include <gtest/gtest.h>

namespace cwtest {

class UiDriver {
public:
    // The world's services must hold this input (the event system reads it on creation).
    UiDriver(cw::World& world, cw::Input& input, cw::Ticks frame)
        : world_(world), input_(input), frame_(frame) {}

    // One frame as the application runs it: input first, then the world.
    void Step() {
        input_.BeginFrame();
        world_.Frame(frame_);
    }

    // The centre of an element in screen pixels.
    static cw::Vec2 ScreenCentre(const cw::Node& element) {
        const auto* rect = element.GetComponent<cw::RectTransform>();
        const auto* canvas = element.GetComponentInParent<cw::Canvas>();
        if (rect == nullptr || canvas == nullptr) {
            ADD_FAILURE() << "\"" << element.Name() << "\" is no element of a canvas";
            return cw::Vec2{0.0f};
        }
        return canvas->CanvasToScreen(rect->WorldRect().Center());
    }

    // Steps until the element's canvas takes presses (a new canvas waits to have been
    // on screen for UiEventSystem::kSettleSeconds), as a person waits to see it.
    void Settle(const cw::Node& element) {
        const cw::Canvas* canvas = element.GetComponentInParent<cw::Canvas>();
        const auto* events = canvas ? canvas->GetNode().GetComponent<cw::UiEventSystem>() : nullptr;
        for (int frame = 0; frame < 60 && events != nullptr && !events->TakesPresses(); ++frame) {
            Step();
        }
    }

    // Presses and releases the primary mouse button at the element's centre, then steps
    // the frame that turns them into a click. Waits for a new canvas to settle first.
    void Click(const cw::Node& element) {
        Settle(element);
        const cw::Vec2 at = ScreenCentre(element);
        input_.Source().MouseMove(at);
        input_.Source().MouseDown(cw::MouseButton::Primary, at);
        input_.Source().MouseUp(cw::MouseButton::Primary, at);
        Step();
    }

private:
    cw::World& world_;
    cw::Input& input_;
    cw::Ticks frame_;
};

} // namespace cwtest
