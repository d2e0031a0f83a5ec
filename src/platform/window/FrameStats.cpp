/*
 * Holds durations and start times in two rings of equal length that share the write index next_,
 * so a slot describes one frame in both.
 */
#include "platform/window/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace cw {

// At least one slot, or the modulo in Add would divide by zero. starts_ can take its size from
// milliseconds_ because that member is declared first.
FrameStats::FrameStats(std::size_t capacity)
    : milliseconds_(std::max<std::size_t>(capacity, 1)), starts_(milliseconds_.size()) {}

void FrameStats::Add(double startSeconds, double milliseconds) {
    milliseconds_[next_] = milliseconds;
    starts_[next_] = startSeconds;
    next_ = (next_ + 1) % milliseconds_.size();
    count_ = std::min(count_ + 1, milliseconds_.size());
}

std::size_t FrameStats::Oldest() const {
    // Once the ring is full, the slot to be overwritten next is the oldest.
    return count_ < milliseconds_.size() ? 0 : next_;
}

double FrameStats::LatestMilliseconds() const {
    if (count_ == 0) {
        return 0.0;
    }
    // Adding the size first keeps the unsigned index from wrapping below zero: with next_ 0 and
    // 300 slots it gives 299.
    return milliseconds_[(next_ + milliseconds_.size() - 1) % milliseconds_.size()];
}

double FrameStats::Quantile(double p) const {
    if (count_ == 0) {
        return 0.0;
    }
    std::vector<double> values(milliseconds_.begin(),
                               milliseconds_.begin() + static_cast<std::ptrdiff_t>(count_));
    const auto rank =
        static_cast<std::size_t>(std::max(0.0, std::ceil(p * static_cast<double>(count_)) - 1.0));
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(std::min(rank, count_ - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

double FrameStats::FramesPerSecond() const {
    if (count_ < 2) {
        return 0.0;
    }
    const double first = starts_[Oldest()];
    const double latest = starts_[(next_ + milliseconds_.size() - 1) % milliseconds_.size()];
    const double span = latest - first;
    // There is one gap fewer than starts: 31 starts over 0.5 s give 30 / 0.5 = 60.
    return span > 0.0 ? static_cast<double>(count_ - 1) / span : 0.0;
}

} // namespace cw
