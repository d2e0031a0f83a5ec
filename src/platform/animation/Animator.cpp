/*
 * Plays clips by polling: setting a parameter changes nothing until the next frame, which compares
 * the first parameter that is on with the state playing and restarts the clock if they differ.
 * Parameters and authored states are separate lists joined by name. Clip ends are found by
 * comparing the passes that fit into the elapsed ticks with those already counted, and the state's
 * event is called for the difference.
 */
#include "platform/animation/Animator.h"

#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"

#include <cmath>

namespace cw {

Animator::Animator(std::vector<std::string> parameters) {
    for (auto& name : parameters) {
        params_.emplace_back(std::move(name), false);
    }
}

void Animator::SetBool(const std::string& name, bool value) {
    for (auto& p : params_) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    // A new name goes last, so any earlier parameter that is on wins over it. Setting one
    // parameter does not clear the others; the caller must switch the old one off.
    params_.emplace_back(name, value);
}

bool Animator::GetBool(const std::string& name) const {
    for (const auto& p : params_) {
        if (p.first == name) {
            return p.second;
        }
    }
    return false;
}

std::string Animator::ActiveState() const {
    for (const auto& p : params_) {
        if (p.second) {
            return p.first;
        }
    }
    return {};
}

void Animator::AddState(std::string name, float clipLength, bool loop,
                        std::function<void()> onClipEnd) {
    // The state is still stored after the error; LengthTicks later turns such a length into 0,
    // which means no end.
    if (!std::isfinite(clipLength) || clipLength <= 0.0f) {
        GetLogger("animation")
            .Error("Animator: state \"{}\": clipLength must be a positive number of seconds "
                   "(got {}); the clip never ends",
                   name, clipLength);
    }
    bool known = false;
    for (const auto& p : params_) {
        known = known || p.first == name;
    }
    if (!known) {
        params_.emplace_back(name, false);
    }
    AnimatorState state{std::move(name), clipLength, loop, std::move(onClipEnd)};
    // Replacing the state being played does not restart it: the new length is applied to the time
    // already elapsed.
    if (AnimatorState* existing = Find(state.name)) {
        *existing = std::move(state);
    } else {
        states_.push_back(std::move(state));
    }
}

bool Animator::SetClipEndEvent(const std::string& name, std::function<void()> onClipEnd) {
    AnimatorState* state = Find(name);
    if (!state) {
        GetLogger("animation")
            .Error("Animator: SetClipEndEvent: no state \"{}\" is authored", name);
        return false;
    }
    state->onClipEnd = std::move(onClipEnd);
    return true;
}

const AnimatorState* Animator::FindState(const std::string& name) const {
    for (const auto& s : states_) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// The pointer refers into the vector, so adding a state can invalidate it.
AnimatorState* Animator::Find(const std::string& name) {
    for (auto& s : states_) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

Ticks Animator::LengthTicks(const AnimatorState& state) {
    if (!std::isfinite(state.clipLength) || state.clipLength <= 0.0f) {
        return 0;
    }
    const Ticks ticks = SecondsToTicks(static_cast<double>(state.clipLength));
    // A tiny positive length that converts to 0 ticks is raised to 1, because 0 is reserved for
    // clips without an end.
    return ticks > 0 ? ticks : 1;
}

float Animator::ClipTime() const {
    const AnimatorState* state = FindState(playing_);
    const Ticks length = state ? LengthTicks(*state) : 0;
    Ticks t = elapsed_;
    if (length > 0) {
        // Elapsed time goes on growing after a one-shot ends, so it is pinned to the length here.
        // For a loop of 100 ticks, 250 elapsed gives 50.
        if (finished_) {
            t = length;
        } else if (state->loop) {
            t = elapsed_ % length;
        }
    }
    return static_cast<float>(TicksToSeconds(t));
}

void Animator::OnFrame() {
    const Ticks now = GetWorld().GetTime().NowTicks();
    const std::string active = ActiveState();
    // Only a changed name restarts the clip; a parameter switched off and on again between two
    // frames goes unnoticed.
    if (active != playing_) {
        playing_ = active;
        startedAt_ = now;
        passesEnded_ = 0;
        finished_ = false;
    }
    elapsed_ = now - startedAt_;

    const AnimatorState* state = FindState(playing_);
    if (!state || finished_) {
        return;
    }
    const Ticks length = LengthTicks(*state);
    if (length == 0) {
        return;
    }
    // A long frame can end several passes of a looping clip; each end is an event.
    const std::int64_t ended = state->loop ? elapsed_ / length : (elapsed_ >= length ? 1 : 0);
    const std::string name = playing_;
    // With a loop of 100 ticks, a jump from 90 to 250 elapsed ends two passes and calls the event
    // twice; at 290 nothing more is due.
    while (passesEnded_ < ended) {
        ++passesEnded_;
        if (!state->loop) {
            // Set before the event is called, so the event already sees the clip as finished.
            finished_ = true;
        }
        // The event may switch parameters or author states (which can move the list):
        // call a copy, and end no further passes once another state has been asked for.
        const std::function<void()> event = state->onClipEnd;
        if (event) {
            event();
        }
        // Looked up again because the old pointer may dangle; if the event replaced this state,
        // the next pass uses the new clip-end event.
        state = FindState(name);
        if (!state || ActiveState() != name) {
            return;
        }
    }
}

} // namespace cw
