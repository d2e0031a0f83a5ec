/*
 * Turns the contacts of one display cube into stack events and immediate changes to the node it
 * touched. OnContactBegin picks a rule by tag; the rules change layers or switch off colliders so
 * that a node which has done its work does not react again, and pass this cube to the event hub
 * where the stack must change. Obstacle cuts share one static arming flag across the display
 * cubes, which a cut clears and a delayed call sets again.
 */
#include "stack/StackPieceCollision.h"

#include "stack/LooseCube.h"

#include "core/EventManager.h"
#include "defines/ChildSlots.h"
#include "level/HammerHit.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"
#include "stack/StackObject.h"

#include <cstddef>
#include <vector>

using qv::tarn::globalDefines::StackObject;

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("stack");
}

// Renderers at the end of a gate body's list that keep their colour.
constexpr std::size_t kUnfadedRenderers = 2;

void SwitchColliderOff(cw::Node& node) {
    if (auto* collider = node.GetComponent<cw::BoxCollider>()) {
        collider->SetEnabled(false);
    }
}

void SwitchRenderersOff(const cw::Node* node) {
    if (!node) {
        return;
    }
    for (auto* renderer : node->GetComponents<cw::MeshRenderer>()) {
        renderer->SetEnabled(false);
    }
}

// The mesh renderers of node and of its active descendants, depth first in child order.
void CollectRenderers(const cw::Node& node, std::vector<cw::MeshRenderer*>& out) {
    // A node's own renderers come before those of its children, and an inactive child hides its
    // whole subtree. This order decides which renderers count as the last two in FadeSortGate.
    for (auto* renderer : node.GetComponents<cw::MeshRenderer>()) {
        out.push_back(renderer);
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        const cw::Node* child = node.Child(i);
        if (child->ActiveSelf()) {
            CollectRenderers(*child, out);
        }
    }
}

} // namespace

void StackPieceCollision::OnStart() {
    stackObject_ = GetNode().GetComponent<StackObject>();
    RearmIfLost();
}

// An active re-arm call is left to finish, so a cube starting within the second after a cut does
// not shorten the pause.
void StackPieceCollision::RearmIfLost() {
    // Loading the game scene kills every delayed call, the re-arm too; a cut in the last
    // second before a reload would otherwise leave cuts disarmed for the rest of the run.
    // The new scene's display cubes start after that kill, so they re-arm here.
    if (!sillyBool && !rearmCall_.IsActive()) {
        sillyBool = true;
    }
}

// While cuts are disarmed, a body tagged kObstacle fails its test and falls through to the
// remaining tags instead of being handled as a cut.
void StackPieceCollision::OnContactBegin(cw::Node& other) {
    if (other.CompareTag(cubeway::tags::kPick)) {
        TakeLooseCube(other);
    } else if (other.CompareTag(cubeway::tags::kObstacleFront)) {
        HitFrontFace(other);
    } else if (other.CompareTag(cubeway::tags::kObstacle) && sillyBool) {
        CutStack(other);
    } else if (other.CompareTag(cubeway::tags::kHammerTrigger)) {
        TriggerHammer(other);
    } else if (other.CompareTag(cubeway::tags::kSortGate)) {
        FadeSortGate(other);
    } else if (other.CompareTag(cubeway::tags::kDepositGate)) {
        Deposit(other);
    } else if (other.CompareTag(cubeway::tags::kLevelEnd)) {
        EventManager::ProgressMoveState(other.Position());
    }
}

void StackPieceCollision::TakeLooseCube(cw::Node& other) {
    TakeLooseCubeIntoStack(other);
}

void StackPieceCollision::HitFrontFace(cw::Node& other) {
    if (cw::Node* parent = other.Parent()) {
        // Switched off before the event is raised, so the obstacle's own box does not go on to
        // meet the stack after its front face has taken a cube.
        SwitchColliderOff(*parent);
    }
    Log().Info("obstacle{}", other.Name());
    StackObject* self = stackObject_.Get();
    // Slot 0 is the cube next to the avatar. Once it is the one hitting the face, the face moves
    // to the layer the avatar runs through.
    if (self && self->GetObjIndex() == 0) {
        other.SetLayer(reactBackLayer);
    }
    if (self) {
        EventManager::StackFrontCollision(*self);
    }
}

void StackPieceCollision::CutStack(cw::Node& other) {
    Log().Info("obstacle corruption");
    // Disarmed before the event goes out. When several display cubes touch obstacles in one
    // physics step, the first contact delivered makes the cut and the others find the flag
    // cleared.
    sillyBool = false;
    // The callback touches only static state and captures nothing, so it still works if this
    // display cube is gone by then.
    rearmCall_ = GetWorld().Tweens().DelayedCall(
        kRearmSeconds, [] { sillyBool = true; }, true);
    other.SetLayer(ignoreCollisionLayer);
    Log().Info("obstacle {}", other.Name());
    if (StackObject* self = stackObject_.Get()) {
        EventManager::StackCorrupted(*self);
    }
}

void StackPieceCollision::TriggerHammer(cw::Node& other) {
    // The layer changes first, so that other cubes of the stack do not strike the same trigger
    // again.
    other.SetLayer(ignoreCollisionLayer);
    cw::Node* parent = other.Parent();
    if (HammerHit* hammer = parent ? parent->GetComponent<HammerHit>() : nullptr) {
        hammer->HitTheHammer();
    }
    Log().Info("Hammer Hit");
}

// Changes the gate's look and collision but raises no sort event. The body's layer and collider
// are dealt with first, which keeps the cubes that follow from starting the fade again.
void StackPieceCollision::FadeSortGate(cw::Node& other) {
    cw::Node* root = other.Parent();
    cw::Node* body = root ? root->Child(cubeway::slots::kSortGateBody) : nullptr;
    if (!body) {
        return;
    }
    body->SetLayer(ignoreCollisionLayer);
    SwitchColliderOff(*body);

    std::vector<cw::MeshRenderer*> renderers;
    CollectRenderers(*body, renderers);
    cw::TweenManager& tweens = GetWorld().Tweens();
    // Written as an addition because size() is unsigned: size() - 2 would wrap round for a body
    // with fewer than two renderers. With 5 renderers, 0 to 2 fade; with 1, none does.
    for (std::size_t i = 0; i + kUnfadedRenderers < renderers.size(); ++i) {
        // The renderer's own material: gates built from one template may share theirs, and
        // a fade must change this gate only.
        tweens.Fade(renderers[i]->MaterialInstance(), kGateFadeAlpha, kGateFadeSeconds)
            .SetTarget(renderers[i]->GetNode());
    }

    if (cw::Node* labelNode = body->Child(cubeway::slots::kSortGateLabel)) {
        if (auto* label = labelNode->GetComponent<cw::TextLabel>()) {
            label->SetEnabled(false);
        }
    }
    SwitchRenderersOff(body->Child(cubeway::slots::kSortGateSign));
    SwitchRenderersOff(body->Child(cubeway::slots::kSortGateIcon));
}

void StackPieceCollision::Deposit(cw::Node& other) {
    if (StackObject* self = stackObject_.Get()) {
        // The deposit handler finds the banked entry through this cube's shownEntry, not through
        // its slot.
        EventManager::ObjectDeposited(*self);
    }
    cw::Node* root = other.Parent();
    if (cw::Node* trigger = root ? root->Child(cubeway::slots::kDepositGateTrigger) : nullptr) {
        // Not the ignore layer used for hammers and sort gates: the cubes behind must still reach
        // the trigger to be banked.
        trigger->SetLayer(reactBackLayer);
    }
    Log().Info("deposit");
}
