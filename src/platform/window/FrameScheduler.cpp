#include "platform/window/FrameScheduler.h"

namespace cw {

FrameScheduler::FrameScheduler(std::uint64_t counterFrequency)
    : frequency_(counterFrequency > 0 ? counterFrequency : 1) {}

void FrameScheduler::Start(std::uint64_t now, int framesPerSecond) {
    fps_ = framesPerSecond > 0 ? framesPerSecond : 30;
    origin_ = now;
    next_ = 0;
}

void FrameScheduler::SetFramesPerSecond(int framesPerSecond, std::uint64_t now) {
    if (framesPerSecond > 0 && framesPerSecond != fps_) {
        Start(now, framesPerSecond);
    }
}

std::uint64_t FrameScheduler::DeadlineOf(std::int64_t frame) const {
    // Computed from the origin each time rather than by adding a rounded period, so a
    // period that is not a whole number of counter ticks does not accumulate error.
    return origin_ +
           static_cast<std::uint64_t>(frame) * frequency_ / static_cast<std::uint64_t>(fps_);
}

std::uint64_t FrameScheduler::NextFrameAt() const {
    return DeadlineOf(next_);
}

std::uint64_t FrameScheduler::WaitTicks(std::uint64_t now) const {
    const std::uint64_t due = NextFrameAt();
    return due > now ? due - now : 0;
}

bool FrameScheduler::RunDue(std::uint64_t now, const std::function<void()>& frame) {
    if (paused_ || now < NextFrameAt()) {
        return false;
    }
    const std::uint64_t lateLimit = DeadlineOf(next_ + kMaxLateFrames) - DeadlineOf(next_);
    if (now - NextFrameAt() > lateLimit) {
        ++resyncs_;
        origin_ = now;
        next_ = 0;
    }
    ++next_;
    ++framesRun_;
    if (frame) {
        frame();
    }
    return true;
}

void FrameScheduler::Resume(std::uint64_t now) {
    if (!paused_) {
        return;
    }
    paused_ = false;
    Start(now, fps_);
}

} // namespace cw
