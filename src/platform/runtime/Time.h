#pragma once

// Game time, kept in integer ticks so that waits and delays resume on the exact frame
// (float accumulation drifts and would resume a frame late).
#include <cstdint>

namespace cw {

using Ticks = std::int64_t;

// 1,200,000 ticks a second: frames at 30 and 60 per second, the physics step and
// hundredths of a second are all whole numbers of ticks.
inline constexpr Ticks kTicksPerSecond = 1'200'000;

// Seconds to ticks, rounded to the nearest tick.
constexpr Ticks SecondsToTicks(double seconds) {
    const double t = seconds * static_cast<double>(kTicksPerSecond);
    return static_cast<Ticks>(t < 0 ? t - 0.5 : t + 0.5);
}
constexpr double TicksToSeconds(Ticks ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

// The clock the loop advances. Nothing in the game reads a system clock: the loop
// hands each frame its duration and everything else reads it from here.
class Time {
public:
    // The fixed physics step: 60 steps a second, two per frame at the game's 30 frames.
    static constexpr Ticks kPhysicsStep = kTicksPerSecond / 60;

    // Duration of the current frame in seconds (scaled).
    float DeltaTime() const { return static_cast<float>(TicksToSeconds(delta_)); }
    // Duration of the current frame in seconds, ignoring the time scale.
    float UnscaledDeltaTime() const { return static_cast<float>(TicksToSeconds(unscaledDelta_)); }
    // Duration of one physics step in seconds.
    float FixedDeltaTime() const { return static_cast<float>(TicksToSeconds(kPhysicsStep)); }
    // Seconds of game time since start (scaled).
    double GameTime() const { return TicksToSeconds(now_); }
    // Seconds since start, ignoring the time scale.
    double UnscaledTime() const { return TicksToSeconds(unscaledNow_); }

    Ticks DeltaTicks() const { return delta_; }
    Ticks UnscaledDeltaTicks() const { return unscaledDelta_; }
    Ticks NowTicks() const { return now_; }
    Ticks UnscaledNowTicks() const { return unscaledNow_; }

    // Frames begun since start; the first frame is frame 1.
    std::int64_t FrameCount() const { return frameCount_; }

    // The frame rate the loop aims for (the game sets 30).
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 30; }
    // Ticks in one frame at the target frame rate.
    Ticks TargetFrameTicks() const { return kTicksPerSecond / targetFrameRate_; }

    // Scale applied to game time (1 = real time). The game never changes it.
    double TimeScale() const { return timeScale_; }
    void SetTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }

    // A paused game (the player's pause of a run): game time stands still whatever the
    // scale, and the tween manager steps neither scaled nor unscaled tweens, so everything
    // on the game's clocks resumes where it stopped. Unscaled time goes on (the UI, scripts
    // and sound still run).
    bool Paused() const { return paused_; }
    // Game time as it would be without the pauses: scaled, but running on while paused (UI
    // scripts measure their waits with it, so that a script can wait during a pause).
    Ticks PauselessNowTicks() const { return pauselessNow_; }
    void SetPaused(bool paused) { paused_ = paused; }

    // Called by the loop at the start of every frame with its real duration.
    void BeginFrame(Ticks unscaledDelta) {
        unscaledDelta_ = unscaledDelta;
        const Ticks scaled =
            timeScale_ == 1.0 ? unscaledDelta
                              : static_cast<Ticks>(static_cast<double>(unscaledDelta) * timeScale_);
        delta_ = paused_ ? 0 : scaled;
        pauselessNow_ += scaled;
        unscaledNow_ += unscaledDelta_;
        now_ += delta_;
        ++frameCount_;
    }

private:
    Ticks delta_ = 0;
    Ticks unscaledDelta_ = 0;
    Ticks now_ = 0;
    Ticks unscaledNow_ = 0;
    std::int64_t frameCount_ = 0;
    int targetFrameRate_ = 30;
    double timeScale_ = 1.0;
    bool paused_ = false;
    Ticks pauselessNow_ = 0;
};

} // namespace cw
