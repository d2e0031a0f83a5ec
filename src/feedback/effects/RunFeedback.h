#pragma once

// What the player sees of the run's events, on top of their rules: a merge pops the new
// cube, throws a burst in its colour and floats its value; a deposit flies the cube into
// the gate and floats "+value"; a front loss or a cut sparks at the contact, shakes the
// camera by the value lost, flashes the lost cubes red and floats "-value"; a pick-up pops
// the slot that receives the cube. It only listens (after the rules' own handlers, being
// created after them) and changes nothing the rules read.
//
// The effects are scene data drawn by the renderer, made on the first event that needs
// them and reused after that; the scene adds this component only when the game is drawn,
// so a headless run has none of it. It also makes the calculator's total count to each new
// total instead of jumping.
#include "defines/ObjHierarcy.h"
#include "defines/StackList.h"
#include "feedback/effects/Bursts.h"
#include "feedback/effects/CameraShake.h"
#include "feedback/effects/DepositFlights.h"
#include "feedback/effects/FloatingLabels.h"
#include "feedback/effects/NumberCounter.h"
#include "feedback/effects/Pops.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Subscriptions.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>

namespace cw {
class CameraBrain;
class Node;
class TextLabel;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines
class AdaptiveMover;
class StackManager;

namespace cubeway::feedback {

class RunFeedback final : public cw::Component {
public:
    using StackObject = qv::tarn::globalDefines::StackObject;

    // The visible stack, whose slots show the events, and the stack list.
    cw::WeakRef<AdaptiveMover> mover;
    cw::WeakRef<StackManager> stackManager;

    // Gives the camera brain whose live camera the hits shake.
    void SetCameraBrain(cw::CameraBrain& brain) { shake_.SetBrain(brain); }

    // Whether the effects' nodes were made (on the first event that shows one).
    bool Built() const { return built_; }
    // The pools, for the debug overlay and the tests.
    const FloatingLabels& Labels() const { return labels_; }
    const Bursts& MergeBursts() const { return mergeBursts_; }
    const Bursts& Sparks() const { return sparks_; }
    const Bursts& Flashes() const { return flashes_; }
    const DepositFlights& Flights() const { return flights_; }
    const Pops& Punches() const { return pops_; }
    const CameraShake& Shake() const { return shake_; }

    // ---- handlers of the event hub (subscribed while active) ------------------------------
    void OnMergeFound(std::int32_t index);
    void OnObjectDeposited(StackObject& obj);
    void OnDepositCalculation(qv::tarn::globalDefines::ObjHierarcy rank);
    void OnStackFrontCollision(StackObject& obj);
    void OnStackCorrupted(StackObject& obj);
    void OnObjectStacked(StackObject& obj);
    void OnStackChanged(StackList& list);

    void OnActivate() override;
    void OnDeactivate() override;
    // Moves the effects on.
    void OnFrame() override;

private:
    cw::Subscriptions subscriptions_;
    // Makes the effects' nodes, once.
    void Build();
    // The velocity of the running stack (world units per second).
    cw::Vec3 RunVelocity() const;
    // The display cube of a slot, or nullptr.
    cw::Node* Slot(std::int32_t index) const;
    // The sparks, shake, flash and label of a hit that lost `value` at obj.
    void ShowLoss(StackObject& obj, std::int64_t value, std::int32_t firstSlot, std::int32_t slots);

    FloatingLabels labels_;
    Bursts mergeBursts_;
    Bursts sparks_;
    Bursts hitBursts_;
    Bursts flashes_;
    DepositFlights flights_;
    Pops pops_;
    CameraShake shake_;
    bool built_ = false;
    // The front entry's value of the last and of the one before the last announced list,
    // and their lengths: a front loss has already been announced when its own event
    // reaches this component.
    std::int32_t frontValue_ = 0;
    std::int32_t previousFrontValue_ = 0;
    std::size_t length_ = 0;
    std::size_t previousLength_ = 0;
    // The calculator's total label (found at the first deposit) and its count.
    cw::WeakRef<cw::TextLabel> calculatorLabel_;
    NumberCounter calculatorCount_{0.5f};
    // The value of the cube banked by the deposit under way.
    std::int32_t depositValue_ = 0;
    // Deposits shown so far (their labels are spread across the gate).
    std::uint32_t deposits_ = 0;
    qv::tarn::globalDefines::ObjHierarcy depositRank_{};
};

} // namespace cubeway::feedback
