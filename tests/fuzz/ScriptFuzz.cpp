// The UI script parser on arbitrary text. Besides not crashing, a parsed script must hold
// only values the player can use: line numbers within the text, durations the game clock
// can count and positions that are finite numbers.
#include "fuzz/FuzzCheck.h"
#include "platform/app/ScriptPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr std::string_view kFile = "fuzz.script";

bool IsFinite(cw::Vec2 point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    const auto script = cw::ParseScript(text, std::string(kFile));
    if (!script) {
        fuzz::RequireNamesFile(script.error, kFile);
        return 0;
    }
    fuzz::Require(script.value->file == kFile, "the script lost its file name");
    const auto lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    // The player turns durations into ticks of the game clock.
    const double longest = static_cast<double>(std::numeric_limits<cw::Ticks>::max()) /
                           static_cast<double>(cw::kTicksPerSecond);
    for (const cw::ScriptCommand& command : script.value->commands) {
        fuzz::Require(command.line >= 1 && command.line <= lines, "a line number outside the text",
                      command.source);
        fuzz::Require(command.source.find('\n') == std::string::npos,
                      "a command's source spans lines", command.source);
        if (command.seconds) {
            fuzz::Require(std::isfinite(*command.seconds) && *command.seconds >= 0.0 &&
                              *command.seconds < longest,
                          "a duration the game clock cannot count", command.source);
        }
        fuzz::Require(IsFinite(command.from) && IsFinite(command.to),
                      "a position that is not a finite number", command.source);
    }
    return 0;
}
