/*
 * Drains SDL's queue and sorts each event into one of two outlets: game input, pushed straight
 * into the InputSource, or a WindowRequests value returned to the caller. PumpAll runs Handle on
 * each waiting event and folds the results into one answer, while Handle can also be called for a
 * single event. The filter comes first and can swallow an event whole. Between events the bridge
 * keeps a table of the fingers that are down; positions are worked out from the window's sizes at
 * the moment an event is handled.
 */
#include "platform/window/SdlEventBridge.h"

#include "platform/input/InputSource.h"

#include <SDL.h>

#include <algorithm>

namespace cw {
namespace {

// Buttons beyond these three give no value, and Handle then drops the event.
std::optional<MouseButton> ButtonFor(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Primary;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Secondary;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

// Folds a later event's requests into those gathered so far, so the order of the calls matters.
// Quit and screenshot stick once set. The toggles flip instead: two F11 presses in one pump cancel
// out, just as two separate switches would.
void Merge(WindowRequests& into, const WindowRequests& from) {
    into.quit = into.quit || from.quit;
    into.toggleFullscreen = into.toggleFullscreen != from.toggleFullscreen;
    into.screenshot = into.screenshot || from.screenshot;
    into.toggleOverlay = into.toggleOverlay != from.toggleOverlay;
    // The latest of a pause and a resume wins.
    if (from.pause || from.resume) {
        // Both flags are copied together, so a minimise followed by a restore leaves only the
        // resume. An event that asks for neither keeps the earlier choice.
        into.pause = from.pause;
        into.resume = from.resume;
    }
}

} // namespace

SdlEventBridge::SdlEventBridge(GameWindow& window, InputSource& source)
    : window_(window), source_(source) {}

void SdlEventBridge::SendScreenSize() {
    // Uses drawable pixels, the same space that touch and mouse positions are converted to.
    const WindowSize drawable = window_.DrawableSize();
    source_.ScreenResize(drawable.width, drawable.height);
}

// F1, F11 and F12 are absent because Handle turns them into requests. Several scancodes can share
// one key, as both Enter keys do here.
std::optional<Key> SdlEventBridge::KeyFor(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_A:
        return Key::A;
    case SDL_SCANCODE_D:
        return Key::D;
    case SDL_SCANCODE_W:
        return Key::W;
    case SDL_SCANCODE_S:
        return Key::S;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Return;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: // a phone's back button
        return Key::Escape;
    default:
        return std::nullopt;
    }
}

// The id is the finger's index in fingers_, where -1 marks a free slot. If fingers 70 and 71 hold
// ids 0 and 1 and 70 lifts, a new finger 72 gets id 0 while 71 keeps 1. Slots are not erased,
// since that would shift the ids of fingers still down.
int SdlEventBridge::FingerIdFor(SDL_FingerID finger) {
    auto it = std::find(fingers_.begin(), fingers_.end(), finger);
    if (it == fingers_.end()) {
        // A lifted finger leaves a hole that the next new finger takes.
        it = std::find(fingers_.begin(), fingers_.end(), SDL_FingerID{-1});
        if (it == fingers_.end()) {
            fingers_.push_back(finger);
            it = fingers_.end() - 1;
        } else {
            *it = finger;
        }
    }
    return static_cast<int>(it - fingers_.begin());
}

// An unknown finger is ignored. The slot stays in the table, which therefore grows only to the
// largest number of fingers down at once.
void SdlEventBridge::ReleaseFinger(SDL_FingerID finger) {
    auto it = std::find(fingers_.begin(), fingers_.end(), finger);
    if (it != fingers_.end()) {
        *it = -1;
    }
}

Vec2 SdlEventBridge::TouchPosition(float x, float y) const {
    const WindowSize drawable = window_.DrawableSize();
    // On a 1080x1920 drawable, a touch at (0.25, 0.25) becomes (270, 1440).
    return Vec2(x * static_cast<float>(drawable.width),
                (1.0f - y) * static_cast<float>(drawable.height));
}

Vec2 SdlEventBridge::MousePosition(int x, int y) const {
    const WindowSize points = window_.Size();
    const WindowSize drawable = window_.DrawableSize();
    // The ratio falls back to 1 when the window reports no width, which avoids a division by zero;
    // the height is treated alike.
    const float sx = points.width > 0
                         ? static_cast<float>(drawable.width) / static_cast<float>(points.width)
                         : 1.0f;
    const float sy = points.height > 0
                         ? static_cast<float>(drawable.height) / static_cast<float>(points.height)
                         : 1.0f;
    // With a 540x960 window and a 1080x1920 drawable both ratios are 2, so the point (100, 200)
    // becomes (200, 1520). The flip uses the drawable's height, so y must be scaled before it is
    // subtracted.
    return Vec2(static_cast<float>(x) * sx,
                static_cast<float>(drawable.height) - static_cast<float>(y) * sy);
}

void SdlEventBridge::HandleWindowEvent(const SDL_WindowEvent& event, WindowRequests& requests) {
    switch (event.event) {
    // SDL sends this for size changes made by the program as well as by the user, so switching
    // fullscreen is covered too.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        SendScreenSize();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        requests.pause = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        requests.resume = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // With focus pausing off, both focus events leave the requests empty, and Merge then keeps
        // any pause or resume from an earlier event. Minimising and restoring do not depend on
        // this setting.
        requests.pause = focusLossPauses_;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        requests.resume = focusLossPauses_;
        break;
    default:
        break;
    }
}

WindowRequests SdlEventBridge::Handle(const SDL_Event& event) {
    WindowRequests requests;
    // An empty filter has to be tested first, because calling an empty std::function throws.
    if (filter_ && filter_(event)) {
        return requests;
    }
    switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        requests.quit = true;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        requests.pause = true;
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        requests.resume = true;
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window, requests);
        break;
    case SDL_FINGERDOWN:
        source_.FingerDown(FingerIdFor(event.tfinger.fingerId),
                           TouchPosition(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        source_.FingerMove(FingerIdFor(event.tfinger.fingerId),
                           TouchPosition(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_FINGERUP:
        source_.FingerUp(FingerIdFor(event.tfinger.fingerId),
                         TouchPosition(event.tfinger.x, event.tfinger.y));
        // Released only after FingerUp has been given the id. Freed earlier, the lookup would
        // treat the finger as new, might return another id and would leave its slot taken.
        ReleaseFinger(event.tfinger.fingerId);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            source_.MouseMove(MousePosition(event.motion.x, event.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID) {
            if (const auto button = ButtonFor(event.button.button)) {
                const Vec2 at = MousePosition(event.button.x, event.button.y);
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    source_.MouseDown(*button, at);
                } else {
                    source_.MouseUp(*button, at);
                }
            }
        }
        break;
    case SDL_KEYDOWN:
        // Holding a key makes SDL repeat the key-down; without this check a held F11 would keep
        // switching fullscreen.
        if (event.key.repeat != 0) {
            break;
        }
        if (event.key.keysym.scancode == SDL_SCANCODE_F1) {
            requests.toggleOverlay = true;
        } else if (event.key.keysym.scancode == SDL_SCANCODE_F11) {
            requests.toggleFullscreen = true;
        } else if (event.key.keysym.scancode == SDL_SCANCODE_F12) {
            requests.screenshot = true;
        } else if (const auto key = KeyFor(event.key.keysym.scancode)) {
            source_.KeyDown(*key);
        }
        break;
    case SDL_KEYUP:
        // Releasing a function key does nothing, since KeyFor has no value for it.
        if (const auto key = KeyFor(event.key.keysym.scancode)) {
            source_.KeyUp(*key);
        }
        break;
    default:
        break;
    }
    return requests;
}

WindowRequests SdlEventBridge::PumpAll() {
    WindowRequests all;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // Input reaches the source during this call, event by event, while the requests take
        // effect only when the caller acts on the merged result.
        Merge(all, Handle(event));
    }
    return all;
}

} // namespace cw
