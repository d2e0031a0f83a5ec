#pragma once

// Paces the windowed loop: frame k of a run is due at origin + k * frequency / fps on a
// monotonic counter (SDL's performance counter in the game, a fake one in tests), so
// the schedule never drifts however late each frame wakes. A loop that falls more than
// a few frames behind (a stall, a debugger stop) starts a new schedule at the current
// time instead of bursting through the missed frames. While paused no frame is due;
// resuming starts a new schedule, so nothing is caught up afterwards either.
#include <cstdint>
#include <functional>

namespace cw {

class FrameScheduler {
public:
    // Frames a loop may be behind and still catch up by running them back to back.
    static constexpr std::int64_t kMaxLateFrames = 3;

    // counterFrequency: counter ticks per second (at least 1).
    explicit FrameScheduler(std::uint64_t counterFrequency);

    // Starts a schedule at now whose first frame is due at once.
    void Start(std::uint64_t now, int framesPerSecond);
    // Changes the frame rate; a different rate starts a new schedule at now.
    void SetFramesPerSecond(int framesPerSecond, std::uint64_t now);
    int FramesPerSecond() const { return fps_; }

    // Runs frame once when a frame is due at now and the schedule is not paused;
    // returns whether it ran. Call it again at once to catch up a frame or two.
    bool RunDue(std::uint64_t now, const std::function<void()>& frame);
    // The counter value at which the next frame is due.
    std::uint64_t NextFrameAt() const;
    // Counter ticks from now until the next frame is due (0 when it is due already).
    std::uint64_t WaitTicks(std::uint64_t now) const;

    // Stops frames from becoming due until Resume.
    void Pause() { paused_ = true; }
    // Ends a pause with a new schedule at now (no-op when not paused).
    void Resume(std::uint64_t now);
    bool Paused() const { return paused_; }

    // Frames run since construction.
    std::int64_t FramesRun() const { return framesRun_; }
    // Times the schedule restarted because the loop was too far behind.
    std::int64_t Resyncs() const { return resyncs_; }

private:
    std::uint64_t DeadlineOf(std::int64_t frame) const;

    std::uint64_t frequency_;
    int fps_ = 30;
    std::uint64_t origin_ = 0;
    // Index of the next frame in the current schedule.
    std::int64_t next_ = 0;
    bool paused_ = false;
    std::int64_t framesRun_ = 0;
    std::int64_t resyncs_ = 0;
};

} // namespace cw
