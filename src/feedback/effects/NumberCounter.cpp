#include "feedback/effects/NumberCounter.h"

#include <charconv>

namespace cubeway::feedback {

std::optional<std::int64_t> NumberCounter::Parse(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> NumberCounter::Follow(const std::string& written, float dt) {
    if (!seen_ || written != shown_) {
        const bool first = !seen_;
        seen_ = true;
        const std::optional<std::int64_t> number = Parse(written);
        if (!number) {
            count_.Jump(count_.Target());
            shown_ = written;
            return std::nullopt;
        }
        if (first) {
            // The authored text before any write: shown as it stands.
            count_.Jump(*number);
            shown_ = written;
            return std::nullopt;
        }
        // The first write from the gain below it, if one is set; else from what is shown
        // now (a count under way goes on from where it stands).
        const bool firstWrite = !written_;
        written_ = true;
        const std::int64_t from = firstWrite && firstGain_
                                      ? *number - *firstGain_
                                      : (Parse(shown_) ? count_.Value() : *number);
        count_.Start(from, *number, seconds_);
    } else if (!count_.Running()) {
        return std::nullopt;
    }
    shown_ = std::to_string(count_.Step(dt));
    return shown_;
}

} // namespace cubeway::feedback
