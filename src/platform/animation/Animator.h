#pragma once

// An animation state machine driven by named boolean parameters, one per state of the
// game's figure. The game sets parameters; the state whose parameter is on plays.
//
// States are authored with a clip: its length in seconds, whether it loops, and an
// optional clip-end event. Every frame the machine looks at which parameter is on (the
// first one, see ActiveState); when that differs from the state playing, the new state's
// clip starts from 0 at this frame. The clip then runs on game time (the loop's frame
// durations); when it has played to its end the clip-end event is called: once for a
// one-shot clip (which then holds its last frame until the state changes), at the end of
// every pass for a looping clip. A parameter without an authored state plays no clip.
#include "platform/runtime/Component.h"
#include "platform/runtime/Time.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cw {

// One authored state: the parameter that plays it and its clip.
struct AnimatorState {
    // The boolean parameter whose being on plays this state.
    std::string name;
    // Length of the clip in seconds (positive).
    float clipLength = 1.0f;
    // True: the clip starts over at its end; false: it plays once and holds.
    bool loop = true;
    // Called when the clip has played to its end (may be empty).
    std::function<void()> onClipEnd;
};

class Animator final : public Component {
public:
    // The boolean parameters the machine knows, all false at first.
    explicit Animator(std::vector<std::string> parameters = {});

    // ---- parameters ---------------------------------------------------------------------
    // Sets a parameter; an unknown name is added (so authored data can name new states).
    void SetBool(const std::string& name, bool value);
    // A parameter's value; false for an unknown name.
    bool GetBool(const std::string& name) const;
    // The first parameter that is on (the state playing), or empty.
    std::string ActiveState() const;

    // ---- authored states ------------------------------------------------------------------
    // Authors (or replaces) the state of a parameter, adding the parameter if unknown. A
    // clip length that is not a positive finite number logs an error naming the state and
    // the field; such a clip never reaches its end.
    void AddState(std::string name, float clipLength, bool loop,
                  std::function<void()> onClipEnd = {});
    // Replaces the clip-end event of an authored state; false (and an error logged) when
    // there is no such state.
    bool SetClipEndEvent(const std::string& name, std::function<void()> onClipEnd);
    // The authored state of this name, or nullptr.
    const AnimatorState* FindState(const std::string& name) const;
    // Every authored state, in the order authored.
    const std::vector<AnimatorState>& States() const { return states_; }

    // ---- playback (as of the last frame) --------------------------------------------------
    // The state whose clip is playing, or empty when no parameter is on.
    const std::string& PlayingState() const { return playing_; }
    // Seconds into the playing clip: 0 at the frame the state began; for a looping clip
    // the time within the current pass; for a finished one-shot clip its length.
    float ClipTime() const;
    // True once a one-shot clip has played to its end (until the state changes).
    bool ClipFinished() const { return finished_; }

    // Follows the parameters and advances the playing clip.
    void OnFrame() override;

private:
    AnimatorState* Find(const std::string& name);
    // Clip length in ticks, 0 for a clip that never ends.
    static Ticks LengthTicks(const AnimatorState& state);

    std::vector<std::pair<std::string, bool>> params_;
    std::vector<AnimatorState> states_;
    std::string playing_;
    // Game time (ticks) at which the playing clip started, the time played as of the last
    // frame and the clip ends reached so far.
    Ticks startedAt_ = 0;
    Ticks elapsed_ = 0;
    std::int64_t passesEnded_ = 0;
    bool finished_ = false;
};

} // namespace cw
