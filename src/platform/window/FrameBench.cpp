/*
 * Collects the time and draw calls of each frame and prints a report from them. The caller
 * brackets a frame with BeginFrame and EndFrame, tells of loads through SceneLoaded and calls
 * FrameShown once a frame is drawn. The first such call with a scene loaded and none pending fixes
 * the start-up time, and only loads told of after that count as reloads.
 */
#include "platform/window/FrameBench.h"

#include "platform/services/StartupTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace cw {
FrameBench::Clock::time_point FrameBench::ProcessStart() {
    return StartupTimeline::ProcessStart();
}

double FrameBench::MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes a copy because nth_element reorders it, while Print still needs the frames in order. The
// zero-based rank is ceil(p * n) - 1: for 5 values, p 0.5 gives 3 - 1 = 2, the middle one, and p
// 0.99 gives 5 - 1 = 4, the largest. The clamp to 0 is for p 0, which would give -1.
double NearestRankQuantile(std::vector<double> values, double p) {
    const auto rank = static_cast<std::size_t>(
        std::max(0.0, std::ceil(p * static_cast<double>(values.size())) - 1.0));
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(std::min(rank, values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void FrameBench::EndFrame(int drawCalls) {
    frameMilliseconds_.push_back(MillisecondsBetween(frameBegin_, Clock::now()));
    frameDrawCalls_.push_back(drawCalls);
}

void FrameBench::SceneLoaded(std::int64_t frame) {
    sceneLoaded_ = true;
    if (firstMainScreenMilliseconds_) {
        reloadFrames_.push_back(frame);
    }
}

void FrameBench::FrameShown(bool sceneLoadPending) {
    if (!firstMainScreenMilliseconds_ && sceneLoaded_ && !sceneLoadPending) {
        firstMainScreenMilliseconds_ = MillisecondsBetween(ProcessStart(), Clock::now());
    }
}

void FrameBench::Print() const {
    const auto& ms = frameMilliseconds_;
    if (ms.empty()) {
        std::printf("bench: no frame was drawn\n");
        std::fflush(stdout);
        return;
    }
    std::printf("bench: %zu frames\n", ms.size());
    std::printf("frame time median: %.2f ms\n", NearestRankQuantile(ms, 0.5));
    std::printf("frame time p99: %.2f ms\n", NearestRankQuantile(ms, 0.99));
    const auto slowest = std::max_element(ms.begin(), ms.end());
    const auto slowestIndex = static_cast<std::size_t>(slowest - ms.begin());
    // Indices start at 0, but the report numbers frames from 1, here and for the first reload
    // below.
    std::printf("longest frame: %.2f ms (frame %zu, %d draw calls)\n", *slowest, slowestIndex + 1,
                frameDrawCalls_[slowestIndex]);
    // The 64-bit start value sets the type of the sum, so a long run is not added up in int.
    std::printf("draw calls per frame (mean): %.1f\n",
                static_cast<double>(std::accumulate(frameDrawCalls_.begin(), frameDrawCalls_.end(),
                                                    std::int64_t{0})) /
                    static_cast<double>(ms.size()));
    if (reloadFrames_.empty()) {
        std::printf("longest frame around a scene reload: none (no reload in %zu frames)\n",
                    ms.size());
    } else {
        double longest = 0.0;
        const auto count = static_cast<std::int64_t>(ms.size());
        for (const std::int64_t at : reloadFrames_) {
            // The range is cut to the recorded frames: of 100 frames, a reload at index 2 covers 0
            // to 5 and one at 98 covers 92 to 99.
            for (std::int64_t i = std::max<std::int64_t>(0, at - kReloadFramesBefore);
                 i <= std::min(count - 1, at + kReloadFramesAfter); ++i) {
                longest = std::max(longest, ms[static_cast<std::size_t>(i)]);
            }
        }
        std::printf("longest frame around a scene reload: %.2f ms (%zu reloads, first at frame "
                    "%lld)\n",
                    longest, reloadFrames_.size(),
                    static_cast<long long>(reloadFrames_.front() + 1));
    }
    if (firstMainScreenMilliseconds_) {
        std::printf("start-up to first drawn main screen: %.1f ms\n",
                    *firstMainScreenMilliseconds_);
    } else {
        std::printf("start-up to first drawn main screen: never drawn\n");
    }
    std::fflush(stdout);
}

} // namespace cw
