/*
 * Opens one rumble-capable device through SDL at construction and plays each haptic event on it as
 * a single rumble. A game controller is preferred, and plain haptic devices are tried when no
 * controller qualifies, so at most one of the two handles is set. Play scales the pattern's table
 * entry by the event's strength and sends it to whichever handle is open; with neither it does
 * nothing.
 */
#include "platform/services/SdlHaptics.h"

#include "platform/services/Log.h"

#include <SDL.h>

#include <algorithm>

namespace cw {
namespace {

// Start and stop share this mask, so the destructor releases exactly the subsystems the
// constructor requested.
constexpr Uint32 kSubsystems = SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER;

// How a pattern feels: the two motors of a controller (low: heavy and soft, high: sharp
// and light), the single strength of a plain haptic device, and the length. Patterns of
// several pulses are played as one rumble of their own strength and length.
struct Rumble {
    float low;
    float high;
    float strength;
    Uint32 milliseconds;
};

Rumble RumbleFor(HapticPattern pattern) {
    switch (pattern) {
    case HapticPattern::Selection:
        return {0.0f, 0.30f, 0.25f, 15};
    case HapticPattern::Success:
        return {0.35f, 0.55f, 0.55f, 80};
    case HapticPattern::Warning:
        return {0.55f, 0.45f, 0.70f, 110};
    case HapticPattern::Failure:
        return {0.85f, 0.60f, 0.90f, 160};
    case HapticPattern::RigidImpact:
        return {0.40f, 1.00f, 1.00f, 35};
    case HapticPattern::SoftImpact:
        return {0.60f, 0.15f, 0.45f, 60};
    }
    // Reached just for a value outside the enumerators; zero strength and length make it silent.
    return {0.0f, 0.0f, 0.0f, 0};
}

// Maps 0 to 1 onto SDL's 16-bit motor range, dropping the fraction: 0.5 gives 32767. The clamp
// keeps the conversion to Uint16 in range.
Uint16 Motor(float amount) {
    return static_cast<Uint16>(std::clamp(amount, 0.0f, 1.0f) * 65535.0f);
}

} // namespace

struct SdlHaptics::Device {
    // Stays false when SDL could not start, so the destructor does not stop subsystems that were
    // never started.
    bool initialized = false;
    SDL_GameController* controller = nullptr;
    SDL_Haptic* haptic = nullptr;
};

SdlHaptics::SdlHaptics() : device_(std::make_unique<Device>()) {
    const Logger& log = GetLogger("haptics");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        log.Info("no haptics: SDL cannot start its haptic subsystem ({})", SDL_GetError());
        return;
    }
    device_->initialized = true;
    for (int i = 0; i < SDL_NumJoysticks() && !device_->controller; ++i) {
        if (!SDL_IsGameController(i)) {
            continue;
        }
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (controller && SDL_GameControllerHasRumble(controller)) {
            device_->controller = controller;
            log.Info("haptics on game controller {}", SDL_GameControllerName(controller));
        } else if (controller) {
            // A controller without rumble is closed here, since the destructor closes just the one
            // that was kept.
            SDL_GameControllerClose(controller);
        }
    }
    if (device_->controller) {
        return;
    }
    for (int i = 0; i < SDL_NumHaptics() && !device_->haptic; ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        // SDL needs the rumble effect initialised before SDL_HapticRumblePlay can use it, so a
        // device that fails this step is closed and the search goes on.
        if (haptic && SDL_HapticRumbleSupported(haptic) == SDL_TRUE &&
            SDL_HapticRumbleInit(haptic) == 0) {
            device_->haptic = haptic;
            log.Info("haptics on device {}", SDL_HapticName(i));
        } else if (haptic) {
            SDL_HapticClose(haptic);
        }
    }
    if (!device_->haptic) {
        log.Info("no haptic device found; haptic feedback is off");
    }
}

SdlHaptics::~SdlHaptics() {
    // Handles are closed before their subsystems stop, while SDL can still act on them.
    if (device_->controller) {
        SDL_GameControllerClose(device_->controller);
    }
    if (device_->haptic) {
        SDL_HapticClose(device_->haptic);
    }
    if (device_->initialized) {
        SDL_QuitSubSystem(kSubsystems);
    }
}

bool SdlHaptics::Available() const {
    return device_->controller || device_->haptic;
}

void SdlHaptics::Play(const HapticEvent& event) {
    const Rumble rumble = RumbleFor(event.pattern);
    // Strength scales the force but not the length: Warning at 0.5 drives the motors at 0.275 and
    // 0.225, still for 110 ms.
    const float scale = std::clamp(event.options.strength, 0.0f, 1.0f);
    // Failures to rumble are not worth a log line per tap; feedback is best effort.
    if (device_->controller) {
        SDL_GameControllerRumble(device_->controller, Motor(rumble.low * scale),
                                 Motor(rumble.high * scale), rumble.milliseconds);
    } else if (device_->haptic) {
        SDL_HapticRumblePlay(device_->haptic, rumble.strength * scale, rumble.milliseconds);
    }
}

} // namespace cw
