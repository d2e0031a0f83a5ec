#pragma once

// The steps of start-up with the time each was reached, in milliseconds since the
// process started (taken during static initialisation, before main). The frame benchmark
// prints them after its figures, so that a slow start shows where its time went.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

class StartupTimeline {
public:
    using Clock = std::chrono::steady_clock;

    // One step: its name and when it was reached.
    struct Mark {
        std::string step;
        double milliseconds = 0.0;
    };

    // The start of the process (static initialisation, before main).
    static Clock::time_point ProcessStart();

    // Records that step has just been reached.
    void Reached(std::string_view step);
    const std::vector<Mark>& Marks() const { return marks_; }
    // The marks in order, "step 12.3 ms" each, comma-separated.
    std::string Text() const;

private:
    std::vector<Mark> marks_;
};

} // namespace cw
