#pragma once

// What the debug overlay shows, as text: the engine's figures, the game's lines and the
// tail of the log. Kept apart from the drawing so that it can be checked without a window.
#include "platform/services/Log.h"
#include "platform/window/DebugLines.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cw {

class FrameStats;

// The engine's figures of the latest frame.
struct DebugFigures {
    int drawCalls = 0;
    std::size_t liveTweens = 0;
    std::size_t liveDelayedCalls = 0;
    std::size_t triggerContacts = 0;
};

// The overlay's text in its three sections.
struct DebugOverlayText {
    // Frame times and rate, draw calls, tweens, delayed calls and trigger contacts.
    std::vector<std::string> engine;
    // One "name: text" line per registered provider, in registration order.
    std::vector<std::string> game;
    // The log's tail, oldest first, as "[logger] text" (warnings and errors marked).
    std::vector<std::string> log;
};

DebugOverlayText ComposeDebugOverlayText(const FrameStats& frames, const DebugFigures& figures,
                                         const DebugLines& lines,
                                         const std::vector<LogRecord>& logTail);

} // namespace cw
