#pragma once

// The desktop debug overlay: a small translucent panel in the window's top-left corner,
// drawn with Dear ImGui over the game's frame and shown or hidden with F1. It shows the
// frame times of the last few hundred frames, the latest frame's draw calls, the live
// tweens, delayed calls and trigger contacts, the game's own lines (DebugLines) and the
// tail of the log. Built only with CUBEWAY_DEBUG_OVERLAY (desktop builds).
//
// Hidden, it costs a store of the frame's time per frame: no ImGui frame is begun, no
// event is handed to ImGui, no provider is asked. Shown, mouse events over the panel
// (ImGui's WantCaptureMouse as of the last drawn frame) do not reach the game; every
// other event still does.
#include "platform/services/Log.h"
#include "platform/window/FrameStats.h"

#include <SDL_events.h>

#include <memory>
#include <optional>
#include <string>

namespace cw {

class DebugLines;
class GameWindow;
class World;

class DebugOverlay {
public:
    // Starts ImGui on window, whose GL context must be current. Returns nullptr, with
    // error set, when ImGui cannot start there. Only one overlay may exist at a time.
    static std::unique_ptr<DebugOverlay> Create(GameWindow& window, std::string& error);
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    bool Shown() const { return shown_; }
    void SetShown(bool shown) { shown_ = shown; }
    void Toggle() { shown_ = !shown_; }

    // Hands event to ImGui while shown; returns true when the game must not see it.
    bool Consume(const SDL_Event& event);
    // Records one frame that began at startSeconds (steady clock) and took milliseconds.
    void RecordFrame(double startSeconds, double milliseconds) {
        frames_.Add(startSeconds, milliseconds);
    }
    // Draws the panel over the current frame when shown (nothing at all when hidden).
    void Draw(World& world, const DebugLines& lines, int drawCalls);

private:
    DebugOverlay();
    // Keeps where the latest mouse event was (in window points), until the mouse leaves.
    void TrackMouse(const SDL_Event& event);

    FrameStats frames_;
    LogTail log_;
    bool shown_ = false;
    bool wantsMouse_ = false;
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };
    std::optional<Point> mouse_;
};

} // namespace cw
