#pragma once

// SDL's video started and the GL driver loaded before the game's window opens. Loading
// the driver is the slow part of opening a GL window (a software renderer maps and
// relocates a compiler of some 100 MB: about a tenth of a second), and it shows nothing,
// so the application does it while the authored data is read on a worker thread, and
// opens the window only once that data has been checked.
#include <memory>

namespace cw {

class VideoStart {
public:
    // Starts SDL's video and loads the GL library with the attributes the window asks
    // for. Best effort: when either fails nothing is kept, and opening the window reports
    // the error.
    static std::unique_ptr<VideoStart> Begin();
    // Releases the library and the video subsystem (the window, when open, holds its own).
    ~VideoStart();
    VideoStart(const VideoStart&) = delete;
    VideoStart& operator=(const VideoStart&) = delete;

private:
    VideoStart() = default;
};

} // namespace cw
