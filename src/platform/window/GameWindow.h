#pragma once

// The game's SDL window with its OpenGL context: portrait by default, resizable and
// high-DPI aware (the drawable size in pixels can exceed the window size in points).
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace cw {

class StartupTimeline;

// The OpenGL flavour the context asks for: desktop GL 3.3 core, or GLES 3.0 on
// platforms that only have GLES. Shaders are written once for both.
struct GlProfile {
    bool es = false;
    int major = 3;
    int minor = 3;
};

// The profile this build asks for (the one place that decides it).
GlProfile RequestedGlProfile();
// Sets SDL's GL attributes for that profile and the window's buffers (SDL's video must be
// started).
void SetRequestedGlAttributes();

// A width and a height, in points or pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
};

// How to open the window.
struct WindowSettings {
    // The title bar's text.
    std::string title = "Cubeway";
    // The window's size in points when not fullscreen.
    int width = 540;
    int height = 960;
    // Starts in desktop fullscreen.
    bool fullscreen = false;
    // The size was asked for (--window): kept even on a phone's display.
    bool sizeAsked = false;
    // Keeps the window hidden (tests).
    bool hidden = false;
};

// What SDL reports at start-up: a touch device, and the desktop display's size in pixels.
struct StartDisplay {
    bool touch = false;
    int width = 0;
    int height = 0;
};

// Whether the window opens in desktop fullscreen: when asked, or on a phone (a touch
// device and a display taller than wide) unless a size was asked for or the window is
// hidden. The game is portrait, so a phone's portrait display is filled whole.
bool StartsFullscreen(const WindowSettings& settings, const StartDisplay& display);

class GameWindow {
public:
    // Starts SDL's video subsystem, opens the window and makes its GL context current
    // with vsync off (the loop paces itself). Returns nullptr and sets error on failure.
    // Its steps (video, window, context) go into timeline when one is given.
    static std::unique_ptr<GameWindow> Open(const WindowSettings& settings, std::string& error,
                                            StartupTimeline* timeline = nullptr);
    // Destroys the context and the window and stops the video subsystem.
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // The window's size in points (what mouse positions are measured in).
    WindowSize Size() const;
    // The drawable's size in pixels (what GL draws into).
    WindowSize DrawableSize() const;
    // The title bar's text.
    std::string Title() const;
    // SDL's id of the window (events carry it).
    std::uint32_t Id() const;

    // Switches between desktop fullscreen and the window.
    void ToggleFullscreen();
    bool IsFullscreen() const;

    // Shows the back buffer.
    void Swap();
    // Waits until the GL commands given so far have been carried out (glFinish): the
    // frame benchmark's end of a frame. Play never calls it, so its pacing is unchanged.
    void WaitUntilDrawn();

    // The SDL window (for the platform's own code).
    SDL_Window* Handle() const { return window_; }

private:
    GameWindow() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

} // namespace cw
