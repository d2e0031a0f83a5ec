#pragma once

// Turns SDL's events into the engine's input and into what the windowed loop must do
// about the window. Positions become drawable pixels with the origin at the bottom-left
// and y up: touch coordinates (0..1 of the window) are scaled by the drawable size, mouse
// coordinates (window points) by the drawable-to-window ratio, and both are flipped.
// Mouse events that SDL synthesises from touches are ignored, so a touch is counted once.
// Keys are read by their position on the keyboard (scancodes), so the steering keys stay
// where they are on any layout. An event filter (the debug overlay's) may claim events
// before they become input.
#include "platform/input/InputTypes.h"
#include "platform/window/GameWindow.h"

#include <SDL_events.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace cw {

class InputSource;

// What an event asks of the loop beyond input.
struct WindowRequests {
    // SDL_QUIT or the app terminating.
    bool quit = false;
    // F11: switch between fullscreen and the window.
    bool toggleFullscreen = false;
    // F12: write a screenshot of the next drawn frame.
    bool screenshot = false;
    // F1: show or hide the debug overlay.
    bool toggleOverlay = false;
    // The window was minimised or the app went to the background.
    bool pause = false;
    // The window was restored or the app came back to the foreground.
    bool resume = false;
};

class SdlEventBridge {
public:
    // Sees every event first; an event it returns true for reaches neither the input nor
    // the loop's requests.
    using EventFilter = std::function<bool(const SDL_Event&)>;

    // Feeds source; sizes are read from window.
    SdlEventBridge(GameWindow& window, InputSource& source);

    // Injects the drawable size as a screen resize (at start and after every size change).
    void SendScreenSize();
    // Sets (or, when empty, clears) the filter.
    void SetEventFilter(EventFilter filter) { filter_ = std::move(filter); }
    // Whether a lost focus pauses like minimising (the default: phones lose focus when
    // another app covers the game, and a desktop player who clicks away is not watching
    // the run). Automated runs (a UI script, the frame benchmark) are nobody's to watch and
    // turn it off, so that windows opened side by side do not pause each other.
    void SetFocusLossPauses(bool pauses) { focusLossPauses_ = pauses; }
    // Handles one event; returns what the loop must do about it.
    WindowRequests Handle(const SDL_Event& event);
    // Polls and handles every waiting event, merging their requests.
    WindowRequests PumpAll();

    // The engine's key for a scancode, if it is one the game reads.
    static std::optional<Key> KeyFor(SDL_Scancode scancode);

private:
    // Finger ids as the engine wants them: small, reused once a finger lifts.
    int FingerIdFor(SDL_FingerID finger);
    void ReleaseFinger(SDL_FingerID finger);
    Vec2 TouchPosition(float x, float y) const;
    Vec2 MousePosition(int x, int y) const;
    void HandleWindowEvent(const SDL_WindowEvent& event, WindowRequests& requests);

    GameWindow& window_;
    InputSource& source_;
    std::vector<SDL_FingerID> fingers_;
    EventFilter filter_;
    bool focusLossPauses_ = true;
};

} // namespace cw
