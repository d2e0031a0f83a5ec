#pragma once

// The command line of the game executable.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cw {

// What the command line asked for.
struct AppOptions {
    // Run without a window or audio device.
    bool headless = false;
    // Advance simulated time in fixed frame steps as fast as the CPU allows.
    bool fast = false;
    // Stop after this many frames (unlimited when empty).
    std::optional<std::int64_t> frames;
    // Folder for the save, the log and the analytics file.
    std::optional<std::filesystem::path> dataDir;
    // Folder of the authored assets.
    std::optional<std::filesystem::path> assetsDir;
    // Seed of the game's random generator (from the clock when empty).
    std::optional<std::uint64_t> seed;
    // Write analytics events.
    bool analytics = true;
    // Let the computer player play (through the same input path as a person).
    bool autoplay = false;
    // With autoplay: play this many levels, then quit.
    std::optional<std::int32_t> levels;
    // A test tool (--start-level N, with autoplay): a new save (one with no stored level)
    // starts at level N instead of 1, so that any level can be played first at a seed.
    std::optional<std::int32_t> startLevel;
    // A test tool (--end-degree K, 1 to 11): every level ends at success degree K whatever
    // was banked, so that a picture of any ending can be taken on purpose.
    std::optional<std::int32_t> endDegree;
    // With autoplay: the computer player never steers (it only taps and claims).
    bool noSteer = false;
    // A test tool (--no-effects): a drawn game without the run's visual feedback, so that
    // a picture of a moment can be compared with the same moment with it.
    bool noEffects = false;
    // A UI automation script to play (see ScriptPlayer.h).
    std::optional<std::filesystem::path> script;
    // The window's size in points (--window WxH), when not fullscreen.
    int windowWidth = 540;
    int windowHeight = 960;
    // The size was given with --window (a phone's display is then not filled).
    bool windowSizeAsked = false;
    // Start in desktop fullscreen.
    bool fullscreen = false;
    // A tool run (--render-level) draws for a file: the window needs no display (SDL's
    // offscreen driver unless SDL_VIDEODRIVER says otherwise) ...
    bool offscreen = false;
    // ... and, without --data-dir, keeps its save in a throwaway folder of its own.
    bool scratchData = false;
    // --render-level N --out FILE: place level N as a run would and write a map of it
    // seen from above to FILE (a PNG), then quit.
    std::optional<std::int32_t> renderLevel;
    // Windowed frame benchmark: autoplay this many frames unpaced, then print the frame
    // times, draw calls and start-up time (--bench-frames N; also sets frames and autoplay).
    std::optional<std::int64_t> benchFrames;
    // Windowed runs: the last frame drawn is written to this PNG when the run ends (--out);
    // with --render-level, the map is.
    std::optional<std::filesystem::path> out;
    // The game draws its icon, SIZE x SIZE pixels, into --out and quits (--render-icon SIZE;
    // the game decides what the icon shows).
    std::optional<int> renderIcon;
};

// Reads a window size written WIDTHxHEIGHT (each 1 to 16384); nothing when malformed.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text);

// The outcome of parsing: options to run with, or an exit status (0 after --help or
// --version, 2 after a bad option) with the text to print.
struct ParsedCommandLine {
    std::optional<AppOptions> options;
    int exitCode = 0;
    std::string output;
};

// Parses argv. Unknown options, wrong values and paths that do not exist give exit
// status 2 and a message naming the option.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

} // namespace cw
