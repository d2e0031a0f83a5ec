#pragma once

// Start-up settings of the tween manager.
#include <cstddef>
#include <cstdint>

namespace cw {

// What the tween manager logs (to the "tween" logger).
enum class TweenLogLevel : std::uint8_t {
    ErrorsOnly, // errors only
    Default,    // warnings and errors
    Verbose,    // also an info line per lifecycle event: created, started, completed,
                // killed, stopped because its target was destroyed
};

// Settings applied by TweenManager::Init.
struct TweenSettings {
    // Keep the slots of finished tweens for reuse. Off: whenever an Update ends with
    // nothing live, the pool's storage is released (as ClearCachedTweens does).
    bool recycle = true;
    // A tween whose node or material was destroyed stops quietly. Off: it still stops,
    // but logs an error, and exceptions from callbacks reach the caller of Update.
    bool safeMode = true;
    TweenLogLevel logLevel = TweenLogLevel::Default;
    // Storage reserved up front (tweens and delayed calls share the tween pool). Never a
    // limit: the pool grows past it, with one warning.
    std::size_t tweenCapacity = 7812;
    // Reserved for sequences of tweens (recorded only: sequences are not built yet).
    std::size_t sequenceCapacity = 50;
};

} // namespace cw
