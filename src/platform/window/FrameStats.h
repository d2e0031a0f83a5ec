#pragma once

// The frame times of the last few hundred frames, for the debug overlay: the latest, the
// median and the 99th percentile, and the frame rate over the same frames. Recording is a
// store into a fixed ring; the figures are computed only when asked for.
#include <cstddef>
#include <vector>

namespace cw {

class FrameStats {
public:
    static constexpr std::size_t kDefaultCapacity = 300;

    explicit FrameStats(std::size_t capacity = kDefaultCapacity);

    // One frame that began at startSeconds (any steady clock) and took milliseconds.
    void Add(double startSeconds, double milliseconds);

    // Frames held (at most the capacity).
    std::size_t Count() const { return count_; }
    // The latest frame's time; 0 before the first frame.
    double LatestMilliseconds() const;
    // The median and 99th percentile (nearest rank) of the frames held; 0 when empty.
    double MedianMilliseconds() const { return Quantile(0.5); }
    double P99Milliseconds() const { return Quantile(0.99); }
    // Frames per second between the first and the latest frame start held; 0 with fewer
    // than two frames or no time between them.
    double FramesPerSecond() const;

private:
    double Quantile(double p) const;
    // Index of the oldest sample.
    std::size_t Oldest() const;

    std::vector<double> milliseconds_;
    std::vector<double> starts_;
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

} // namespace cw
