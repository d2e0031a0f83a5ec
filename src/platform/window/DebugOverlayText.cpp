/*
 * Composes the overlay's text from the frame times, the counters, the game's providers and the log
 * records; the engine section is always filled, while the game and log sections may stay empty,
 * which lets the drawing code leave out their separators.
 */
#include "platform/window/DebugOverlayText.h"

#include "platform/window/FrameStats.h"

#include <fmt/format.h>

namespace cw {
namespace {

std::string_view LevelMark(LogLevel level) {
    switch (level) {
    case LogLevel::Warning:
        return "W ";
    case LogLevel::Error:
        return "E ";
    case LogLevel::Info:
        break;
    }
    return "";
}

} // namespace

DebugOverlayText ComposeDebugOverlayText(const FrameStats& frames, const DebugFigures& figures,
                                         const DebugLines& lines,
                                         const std::vector<LogRecord>& logTail) {
    DebugOverlayText text;
    text.engine.push_back(fmt::format("frame {:.2f} ms  median {:.2f}  p99 {:.2f}",
                                      frames.LatestMilliseconds(), frames.MedianMilliseconds(),
                                      frames.P99Milliseconds()));
    text.engine.push_back(
        fmt::format("{:.1f} fps over {} frames", frames.FramesPerSecond(), frames.Count()));
    text.engine.push_back(fmt::format("draw calls {}", figures.drawCalls));
    text.engine.push_back(
        fmt::format("tweens {}  delayed calls {}", figures.liveTweens, figures.liveDelayedCalls));
    text.engine.push_back(fmt::format("trigger contacts {}", figures.triggerContacts));
    // The providers run here, once each per composed text.
    for (const DebugLines::Line& line : lines.Lines()) {
        text.game.push_back(fmt::format("{}: {}", line.name, line.text));
    }
    for (const LogRecord& record : logTail) {
        // An error "disk full" from the logger "save" becomes "E [save] disk full"; an info record
        // has no mark and starts at the bracket.
        text.log.push_back(
            fmt::format("{}[{}] {}", LevelMark(record.level), record.logger, record.text));
    }
    return text;
}

} // namespace cw
