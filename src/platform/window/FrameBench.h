#pragma once

// What --bench-frames collects while the window runs, and its report. Each frame is
// timed from before its update until it has been drawn: the caller waits for the GL
// queue (GameWindow::WaitUntilDrawn) before EndFrame, because a swap may return before
// the renderer has drawn the frame, and the player waits for the picture, not the swap.
// The report gives the median and 99th percentile, the longest frame, the draw calls per
// frame, the longest frame around each scene reload and the start-up time from the
// process's start to the first drawn main screen.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace cw {

class FrameBench {
public:
    using Clock = std::chrono::steady_clock;

    // Frames before and after a scene load that count as "around" it: the frames before
    // hold the press and release of the button that asks for the reload, and the first
    // frames of a fresh scene upload and warm up its meshes.
    static constexpr std::int64_t kReloadFramesBefore = 6;
    static constexpr std::int64_t kReloadFramesAfter = 3;

    // The start of the process (taken during static initialisation, before main).
    static Clock::time_point ProcessStart();
    static double MillisecondsBetween(Clock::time_point from, Clock::time_point to);

    void BeginFrame() { frameBegin_ = Clock::now(); }
    // The frame begun last has been drawn with drawCalls draw calls.
    void EndFrame(int drawCalls);
    // A scene finished loading during the frame of index frame (0 for the first).
    void SceneLoaded(std::int64_t frame);
    // After a drawn frame: the main screen is up once a scene has loaded and no further
    // load is pending; the first time, the start-up time is taken.
    void FrameShown(bool sceneLoadPending);

    // Writes the report to standard output.
    void Print() const;

    const std::vector<double>& FrameMilliseconds() const { return frameMilliseconds_; }
    std::optional<double> StartUpMilliseconds() const { return firstMainScreenMilliseconds_; }

private:
    Clock::time_point frameBegin_{};
    std::vector<double> frameMilliseconds_;
    // Draw calls of each frame, in step with frameMilliseconds_.
    std::vector<int> frameDrawCalls_;
    // Frame indices in which a scene finished loading after the main screen was first
    // drawn (the level reloads).
    std::vector<std::int64_t> reloadFrames_;
    std::optional<double> firstMainScreenMilliseconds_;
    bool sceneLoaded_ = false;
};

// The p-quantile (0..1) of values by the nearest-rank rule; values must not be empty.
double NearestRankQuantile(std::vector<double> values, double p);

} // namespace cw
