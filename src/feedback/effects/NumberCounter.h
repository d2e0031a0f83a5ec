#pragma once

// Makes a label that its owner writes whole numbers into count to each new number instead
// of jumping: the owner writes the final value as before, and Follow, called every frame
// after, notices the new number and shows the count toward it. A text that is not a number
// ("DEPOSIT") stops the count and is left as written.
#include "feedback/effects/CountUp.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cubeway::feedback {

class NumberCounter {
public:
    explicit NumberCounter(float seconds) : seconds_(seconds) {}

    // The first number the owner writes (after the authored text) is counted to from
    // `gain` below it (0: shown as written at once). Without this, every number written is
    // counted to from the one shown.
    void SetFirstGain(std::int64_t gain) { firstGain_ = gain; }
    // written: the label's text now. Returns the text to show instead, or nothing to leave
    // it as it is.
    std::optional<std::string> Follow(const std::string& written, float dt);
    // The count's target (the last number the owner wrote).
    std::int64_t Target() const { return count_.Target(); }
    bool Counting() const { return count_.Running(); }

    // The whole number a text spells, if it is one.
    static std::optional<std::int64_t> Parse(const std::string& text);

private:
    CountUp count_;
    float seconds_;
    std::optional<std::int64_t> firstGain_;
    // What this counter last showed; any other text was written by the owner.
    std::string shown_;
    bool seen_ = false;
    bool written_ = false;
};

} // namespace cubeway::feedback
