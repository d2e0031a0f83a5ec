#pragma once

// The contact rules of a display cube of the visible stack: they recognise the other
// node by its tag, act on it at once (change its layer, switch off a collider, start a
// hammer, fade a gate) and raise the event hub's stack events.
#include "defines/Tags.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Material.h"
#include "platform/runtime/WeakRef.h"
#include "platform/tween/TweenHandle.h"

#include <memory>

namespace cw {
class Node;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines

class StackPieceCollision final : public cw::Component {
public:
    // Seconds after a cut before obstacle bodies can cut the stack again.
    static constexpr float kRearmSeconds = 1.0f;
    // Alpha a sort gate's body fades to, and how long the fade takes.
    static constexpr float kGateFadeAlpha = 0.2f;
    static constexpr float kGateFadeSeconds = 0.5f;

    // Set on the template; no rule uses it.
    std::shared_ptr<cw::Material> transparentMat;
    // Nodes that must produce no further contacts.
    static constexpr int ignoreCollisionLayer = cubeway::layers::kIgnoreCollision;
    // Display cubes and cubes taken into the stack.
    static constexpr int pickedLayer = cubeway::layers::kPicked;
    // Obstacle faces and deposit-gate triggers that have done their work: the stack still
    // meets them, the avatar runs through.
    static constexpr int reactBackLayer = cubeway::layers::kReactBack;

    // Arming flag of obstacle cuts, one for all display cubes: false for 1 s after a cut.
    static inline bool sillyBool = true;

    // Looks up the cube of its own node; re-arms cuts whose re-arm call was killed.
    void OnStart() override;
    // The tag rules, in order; the first that matches acts.
    void OnContactBegin(cw::Node& other) override;

private:
    // Arms cuts again if a cut disarmed them and its delayed re-arm no longer exists
    // (all tweens and delayed calls are killed when the game scene loads).
    static void RearmIfLost();
    void TakeLooseCube(cw::Node& other);
    void HitFrontFace(cw::Node& other);
    void CutStack(cw::Node& other);
    void TriggerHammer(cw::Node& other);
    void FadeSortGate(cw::Node& other);
    void Deposit(cw::Node& other);

    cw::WeakRef<qv::tarn::globalDefines::StackObject> stackObject_;
    // The pending re-arm of sillyBool (empty or finished once it has run or was killed).
    static inline cw::TweenHandle rearmCall_;
};
