/*
 * Collects named start-up marks, each timed against one process-wide starting point, and joins
 * them into a single line of text.
 */
#include "platform/services/StartupTimeline.h"

#include <fmt/format.h>

namespace cw {
namespace {

// Set during static initialisation and shared by all timelines, so a timeline created later still
// counts from here.
const StartupTimeline::Clock::time_point kProcessStart = StartupTimeline::Clock::now();

} // namespace

StartupTimeline::Clock::time_point StartupTimeline::ProcessStart() {
    return kProcessStart;
}

void StartupTimeline::Reached(std::string_view step) {
    marks_.push_back(
        {std::string(step),
         std::chrono::duration<double, std::milli>(Clock::now() - kProcessStart).count()});
}

std::string StartupTimeline::Text() const {
    std::string text;
    for (const Mark& mark : marks_) {
        text +=
            fmt::format("{}{} {:.1f} ms", text.empty() ? "" : ", ", mark.step, mark.milliseconds);
    }
    return text;
}

} // namespace cw
