#pragma once

// A number shown counting from one value to another over a short time instead of jumping:
// the calculator's total, the money counter, the completed screen's pay. It eases out (fast
// at first, settling on the last digits) and always ends on exactly the target.
#include <cstdint>

namespace cubeway::feedback {

class CountUp {
public:
    // Counts from `from` to `to` over `seconds` (0 or less: shows `to` at once).
    void Start(std::int64_t from, std::int64_t to, float seconds);
    // Shows `value` at once and stops counting.
    void Jump(std::int64_t value);
    // Advances by dt seconds and returns the value to show now.
    std::int64_t Step(float dt);
    // The value to show now.
    std::int64_t Value() const;
    // The value the count ends on.
    std::int64_t Target() const { return to_; }
    // True until the target is shown.
    bool Running() const { return elapsed_ < seconds_; }

private:
    std::int64_t from_ = 0;
    std::int64_t to_ = 0;
    float seconds_ = 0.0f;
    float elapsed_ = 0.0f;
};

} // namespace cubeway::feedback
