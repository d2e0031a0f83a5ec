/*
 * Runs the swipe hint as a small state machine: a level start moves it from Hidden to Showing, the
 * first steering direction seen in OnFrame moves it to Fading, and the end of the fade or of the
 * run returns it to Hidden. While showing, SweepTo and PressAt start each other through their
 * completion callbacks, so the motion loops until motion_ is killed. Without animation the same
 * states are used except Fading, which is skipped.
 */
#include "ui/TutorialHand.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "movement/SwipeController.h"
#include "platform/app/Application.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <numbers>

namespace {

// Folds two cases into one null, no manager and a manager without a model, so callers test a
// single pointer.
Model* CurrentModel() {
    GameManager* manager = GameManager::instance.Get();
    return manager != nullptr ? manager->model.get() : nullptr;
}

} // namespace

bool TutorialHand::IsShown() const {
    return state_ != State::Hidden;
}

void TutorialHand::OnCreate() {
    const cw::Application* app = GetWorld().GetServices().application;
    animate_ = app != nullptr && !app->Options().headless;
    if (const cw::Image* image = hand.Get()) {
        if (const auto* rect = image->GetNode().GetComponent<cw::RectTransform>()) {
            // Read before any sweep moves the hand: this x is the centre the sweeps mirror around
            // and the place ResetLook returns to. It stays 0 if the image has no RectTransform.
            restX_ = rect->anchoredPosition.x;
        }
    }
}

void TutorialHand::OnActivate() {
    EventManager::onLevelStarted.Subscribe(this, &TutorialHand::OnLevelStarted);
    EventManager::onLevelEndEntrance.Subscribe(this, &TutorialHand::OnLevelEndEntrance);
}

void TutorialHand::OnDeactivate() {
    EventManager::onLevelStarted.Unsubscribe(this, &TutorialHand::OnLevelStarted);
    EventManager::onLevelEndEntrance.Unsubscribe(this, &TutorialHand::OnLevelEndEntrance);
    // The layer goes with its scene: the hand's node is left alone, its motion stopped.
    motion_.Kill();
    fade_.Kill();
    state_ = State::Hidden;
}

void TutorialHand::OnFrame() {
    if (state_ != State::Showing) {
        return;
    }
    // A paused run shows its pause overlay, not the hand over it, and a touch on that
    // overlay is no steering drag.
    const bool paused = GetWorld().GetTime().Paused();
    // The two flags are equal exactly when a change is due: active while paused, or inactive while
    // running. In the other cases SetActive is not called.
    if (cw::Image* image = hand.Get();
        image != nullptr && image->GetNode().ActiveSelf() == paused) {
        image->GetNode().SetActive(!paused);
    }
    if (paused) {
        return;
    }
    const SwipeController* swipe = swipeController.Get();
    if (swipe != nullptr && swipe->GetSwipeInputDirection() != SwipeInputType::NO_MOVE) {
        Dismiss();
    }
}

void TutorialHand::OnLevelStarted(std::int32_t level) {
    const Model* model = CurrentModel();
    // The hand is checked here because Show uses the image without a test of its own.
    if (level != kLevel || model == nullptr || model->TutorialHandSeen() || hand.Get() == nullptr) {
        return;
    }
    Show();
}

void TutorialHand::OnLevelEndEntrance() {
    // Also cuts a running fade short; the hand was already stored as seen when that fade began.
    Hide();
}

void TutorialHand::Show() {
    cw::Image* image = hand.Get();
    state_ = State::Showing;
    // Reset before the node becomes visible, so the hand appears at rest, opaque and unsquashed,
    // and the first sweep sets out from restX_.
    ResetLook();
    image->GetNode().SetActive(true);
    if (animate_) {
        // This first sweep covers only one half, 280 units; each later one goes from end to end,
        // 560 units, in the same 0.9 seconds.
        SweepTo(restX_ + kSweepHalfWidth);
    }
}

void TutorialHand::Dismiss() {
    // Stored before the fade starts, so a run that ends during the fade still counts the hand as
    // seen.
    if (Model* model = CurrentModel()) {
        model->MarkTutorialHandSeen();
    }
    cw::Image* image = hand.Get();
    if (!animate_ || image == nullptr) {
        Hide();
        return;
    }
    // Leaving Showing makes OnFrame return early, so a drag that goes on for several frames
    // dismisses the hand once. The sweep is not stopped here: the hand keeps moving while it
    // fades, until Hide kills both tweens.
    state_ = State::Fading;
    const cw::WeakRef<cw::Image> target = image;
    fade_ = GetWorld()
                .Tweens()
                .To([target] { return target ? target->color.w : 0.0f; },
                    [target](float alpha) {
                        if (cw::Image* shown = target.Get()) {
                            shown->color.w = alpha;
                        }
                    },
                    0.0f, kFadeSeconds)
                .SetTarget(image->GetNode())
                .OnComplete([this] { Hide(); });
}

void TutorialHand::Hide() {
    // Each sweep or press is started by the completion of the one before, so stopping the current
    // one ends the loop.
    motion_.Kill();
    fade_.Kill();
    state_ = State::Hidden;
    if (cw::Image* image = hand.Get()) {
        image->GetNode().SetActive(false);
        ResetLook();
    }
}

void TutorialHand::SweepTo(float x) {
    cw::Image* image = hand.Get();
    auto* rect = image != nullptr ? image->GetNode().GetComponent<cw::RectTransform>() : nullptr;
    // Without a RectTransform the loop never starts, and the hand is shown standing still.
    if (rect == nullptr) {
        return;
    }
    const cw::WeakRef<cw::RectTransform> target = rect;
    motion_ = GetWorld()
                  .Tweens()
                  .To([target] { return target ? target->anchoredPosition.x : 0.0f; },
                      [target](float at) {
                          if (cw::RectTransform* moved = target.Get()) {
                              moved->anchoredPosition.x = at;
                          }
                      },
                      x, kSweepSeconds)
                  .SetEase(cw::Ease::InOutSine)
                  .SetTarget(image->GetNode())
                  .OnComplete([this, x] { PressAt(x); });
}

// The next sweep's target is x mirrored around restX_: with a rest of 50, a press at 330 leads to
// 2 * 50 - 330 = -230, and a press at -230 leads back to 330.
void TutorialHand::PressAt(float x) {
    cw::Image* image = hand.Get();
    if (image == nullptr) {
        return;
    }
    // A half sine from rest to the full squash and back: the fingertip presses the glass.
    cw::Node& node = image->GetNode();
    const cw::WeakRef<cw::Image> target = image;
    motion_ = GetWorld()
                  .Tweens()
                  .To([] { return 0.0f; },
                      [target](float t) {
                          // Halfway, at t = 0.5, the sine is 1 and the scale is 1.08 wide by 0.84
                          // high; at t = 0 and t = 1 the sine is zero, give or take rounding, so
                          // the next sweep starts with the normal shape.
                          if (cw::Image* pressed = target.Get()) {
                              const float squash =
                                  kSquash * std::sin(std::numbers::pi_v<float> * t);
                              pressed->GetNode().SetLocalScale(
                                  cw::Vec3{1.0f + squash, 1.0f - 2.0f * squash, 1.0f});
                          }
                      },
                      1.0f, kPressSeconds)
                  .SetEase(cw::Ease::Linear)
                  .SetTarget(node)
                  .OnComplete([this, x] { SweepTo(2.0f * restX_ - x); });
}

void TutorialHand::ResetLook() {
    if (cw::Image* image = hand.Get()) {
        image->color.w = 1.0f;
        image->GetNode().SetLocalScale(cw::Vec3{1.0f});
        if (auto* rect = image->GetNode().GetComponent<cw::RectTransform>()) {
            rect->anchoredPosition.x = restX_;
        }
    }
}
