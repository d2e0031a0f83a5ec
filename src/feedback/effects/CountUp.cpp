#include "feedback/effects/CountUp.h"

#include <algorithm>
#include <cmath>

namespace cubeway::feedback {

void CountUp::Start(std::int64_t from, std::int64_t to, float seconds) {
    from_ = from;
    to_ = to;
    // Nothing to count: the target is shown at once.
    seconds_ = from == to ? 0.0f : std::max(seconds, 0.0f);
    elapsed_ = 0.0f;
}

void CountUp::Jump(std::int64_t value) {
    Start(value, value, 0.0f);
}

std::int64_t CountUp::Step(float dt) {
    if (Running() && dt > 0.0f) {
        elapsed_ = std::min(elapsed_ + dt, seconds_);
    }
    return Value();
}

std::int64_t CountUp::Value() const {
    if (!Running()) {
        return to_;
    }
    // Ease-out cubic; computed in double so that the largest amounts keep every digit.
    const double t = static_cast<double>(elapsed_) / static_cast<double>(seconds_);
    const double eased = 1.0 - std::pow(1.0 - t, 3.0);
    const double span = static_cast<double>(to_) - static_cast<double>(from_);
    const auto moved = static_cast<std::int64_t>(std::floor(span * eased));
    // Never past the target on the way there (rounding of huge spans).
    return to_ >= from_ ? std::min(from_ + moved, to_) : std::max(from_ + moved, to_);
}

} // namespace cubeway::feedback
