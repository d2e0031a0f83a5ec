/*
 * Starts SDL's video, opens a window with an OpenGL context, and wraps the calls the loop makes on
 * them later. Open works in a fixed order: video, GL attributes, desktop display, window, context.
 * An error text and a null result end it at the first step that cannot be done without. The
 * destructor undoes the same steps in reverse and also cleans up after an Open that stops halfway.
 * Size, title and fullscreen state are asked of SDL at each call, so no copy here can go stale.
 */
#include "platform/window/GameWindow.h"

#include "platform/services/Log.h"
#include "platform/services/StartupTimeline.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("window");
}

// Needs SDL's video started: touch devices are found with the video driver.
StartDisplay ReadStartDisplay() {
    StartDisplay display;
    display.touch = SDL_GetNumTouchDevices() > 0;
    SDL_DisplayMode mode;
    // A failed query leaves the size at 0x0, which does not count as portrait, so the window then
    // goes fullscreen only when the settings ask for it.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        display.width = mode.w;
        display.height = mode.h;
    }
    return display;
}

} // namespace

bool StartsFullscreen(const WindowSettings& settings, const StartDisplay& display) {
    // An explicit request wins over everything below, even for a hidden window or one with an
    // asked size.
    if (settings.fullscreen) {
        return true;
    }
    // Strictly taller than wide: 1080x2400 is portrait, while 1920x1080, a square display and an
    // unknown 0x0 are not.
    const bool portrait = display.height > display.width;
    return display.touch && portrait && !settings.sizeAsked && !settings.hidden;
}

GlProfile RequestedGlProfile() {
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
    return GlProfile{true, 3, 0};
#else
    return GlProfile{false, 3, 3};
#endif
}

// SDL reads these attributes when it creates a window and a context, so they must be set before
// either; changing them later does not alter an open window.
void SetRequestedGlAttributes() {
    const GlProfile profile = RequestedGlProfile();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        profile.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, profile.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, profile.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowSettings& settings, std::string& error,
                                             StartupTimeline* timeline) {
    const auto reached = [timeline](std::string_view step) {
        if (timeline != nullptr) {
            timeline->Reached(step);
        }
    };
    // SDL counts the starts of each subsystem, so this also works when the video already runs, and
    // it needs one matching quit.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL's video: ") + SDL_GetError();
        return nullptr;
    }
    reached("video started");
    // Made only once the video has started, because its destructor quits the subsystem. From here
    // on each early return destroys this object, which frees whatever has been opened so far.
    std::unique_ptr<GameWindow> window(new GameWindow());

    const GlProfile profile = RequestedGlProfile();
    SetRequestedGlAttributes();

    const StartDisplay display = ReadStartDisplay();
    const bool fullscreen = StartsFullscreen(settings, display);
    // Logged only when the display decided it, so that a fullscreen start nobody asked for can be
    // explained.
    if (fullscreen && !settings.fullscreen) {
        Log().Info("Window: a touch device and a portrait display of {}x{}: fullscreen",
                   display.width, display.height);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window->window_ =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, flags);
    if (window->window_ == nullptr) {
        // SDL's error text is copied before the return, since the destructor that runs then makes
        // further SDL calls.
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    reached("window open");
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (window->context_ == nullptr) {
        error = fmt::format("cannot create an OpenGL{} {}.{} context: {}", profile.es ? " ES" : "",
                            profile.major, profile.minor, SDL_GetError());
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window->window_, window->context_) != 0) {
        error = std::string("cannot make the OpenGL context current: ") + SDL_GetError();
        return nullptr;
    }
    reached("GL context current");
    // The swap interval belongs to the current context, so this must follow SDL_GL_MakeCurrent. A
    // refusal is only logged, as the window still works without it.
    if (SDL_GL_SetSwapInterval(0) != 0) {
        Log().Warning("Window: cannot turn vsync off ({}); frames may wait for the display",
                      SDL_GetError());
    }
    const WindowSize points = window->Size();
    const WindowSize drawable = window->DrawableSize();
    Log().Info("Window: {}x{} points, drawable {}x{} pixels{}", points.width, points.height,
               drawable.width, drawable.height, fullscreen ? ", fullscreen" : "");
    return window;
}

// The context goes before its window, and the subsystem last. Either pointer is null when Open
// failed before creating it.
GameWindow::~GameWindow() {
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    // Balances the one start in Open; video started elsewhere keeps running, because SDL stops it
    // only at the last quit.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

WindowSize GameWindow::Size() const {
    WindowSize size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    return size;
}

WindowSize GameWindow::DrawableSize() const {
    WindowSize size;
    SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
    return size;
}

std::string GameWindow::Title() const {
    return SDL_GetWindowTitle(window_);
}

std::uint32_t GameWindow::Id() const {
    return SDL_GetWindowID(window_);
}

void GameWindow::ToggleFullscreen() {
    const bool toFullscreen = !IsFullscreen();
    // Zero flags mean an ordinary window. After a failure the next call starts from the real state
    // again, because IsFullscreen asks SDL.
    if (SDL_SetWindowFullscreen(window_, toFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log().Warning("Window: cannot {} fullscreen: {}", toFullscreen ? "enter" : "leave",
                      SDL_GetError());
    }
}

bool GameWindow::IsFullscreen() const {
    // SDL's desktop fullscreen value includes the plain fullscreen bit, so this nonzero test holds
    // for both kinds of fullscreen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void GameWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

void GameWindow::WaitUntilDrawn() {
    glFinish();
}

} // namespace cw
