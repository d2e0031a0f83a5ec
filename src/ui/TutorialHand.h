#pragma once

// Level 1's swipe hint: an animated hand that sweeps left and right over the lower third
// of the screen, from the start of the run until the player's first steering drag (as the
// swipe controller sees it: a frame with a left or right direction). The drag fades it
// out and stores it as seen, once; a player who has seen it never sees it again, and no
// other level shows it. The run's end hides it without storing anything.
//
// The component sits on the screens' top layer (the canvas's last child, drawn over every
// other screen); the hand is its child image, active only while shown. The sweep is
// tweened only when the game draws: a headless run shows and dismisses the hand (so the
// rules can be tested) but starts no tween for it.
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"
#include "platform/tween/TweenHandle.h"

#include <cstdint>

namespace cw {
class Image;
} // namespace cw

class SwipeController;

class TutorialHand final : public cw::Component {
public:
    // The only level that shows the hand.
    static constexpr std::int32_t kLevel = 1;
    // Half the sweep's width, in canvas units from the hand's resting x.
    static constexpr float kSweepHalfWidth = 280.0f;
    // Seconds of one sweep from one end to the other, and of the press at each end.
    static constexpr float kSweepSeconds = 0.9f;
    static constexpr float kPressSeconds = 0.22f;
    // The press's squash: the hand widens by this much and flattens by twice as much.
    static constexpr float kSquash = 0.08f;
    // Seconds of the fade-out after the first drag.
    static constexpr float kFadeSeconds = 0.35f;

    // The hand's image (a child of this node) and the run's pointer reader.
    cw::WeakRef<cw::Image> hand;
    cw::WeakRef<SwipeController> swipeController;

    // Whether the hand is on screen (shown, or still fading out).
    bool IsShown() const;

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

private:
    enum class State { Hidden, Showing, Fading };

    // Handler of onLevelStarted: shows the hand on level 1 to a player who has not seen it.
    void OnLevelStarted(std::int32_t level);
    // Handler of the level end's entrance: the run's steering is over.
    void OnLevelEndEntrance();
    void Show();
    // The first drag: stores the hand as seen and fades it out.
    void Dismiss();
    // Hides the hand at once and stops its motion.
    void Hide();
    // One sweep to x, then the press there, then the sweep back.
    void SweepTo(float x);
    void PressAt(float x);
    // The hand's resting scale and colour, restored on every show.
    void ResetLook();

    State state_ = State::Hidden;
    // Whether the game draws (a window): only then is the hand tweened.
    bool animate_ = false;
    float restX_ = 0.0f;
    cw::TweenHandle motion_;
    cw::TweenHandle fade_;
};
