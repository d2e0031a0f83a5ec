#pragma once

// Moves the run: pushes the run root forward, owns the visible stack (40 display cubes
// that mirror the stack manager's list and trail the avatar with a lag growing with their
// slot), spills cubes onto the platform when the stack is cut, spins merged cubes and
// shakes settling ones, and at the level end sends every display cube over the
// calculator while the avatar centres on the platform.
//
// fullStack: position 0 is the avatar node, position i + 1 the display cube of slot i
// (its StackObject's stackIndex is i), which shows entry i of the stack list (its
// shownEntry) until the row leaves for the calculator; from then on each cube carries the
// entry it showed until that entry is banked.
#include "defines/StackList.h"
#include "defines/SwipeInputData.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Template.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace cw {
class Node;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines
class MaterialManager;
class StackManager;
class SwipeController;

class AdaptiveMover final : public cw::Component {
public:
    // The cube component of display cubes and stack entries.
    using StackObject = qv::tarn::globalDefines::StackObject;

    // What the mover does each frame.
    enum class MoveState : std::int32_t {
        Platform = 0,         // forward motion and cube following
        LevelEndEntrance = 1, // forward motion and centring of the avatar
        LevelEndLadder = 2,   // nothing moves
        Dance = 3,            // declared; nothing sets it
        None = 4,             // before the run starts: nothing moves
    };

    // Number of display cubes (slots) of the visible stack.
    static constexpr int kSlotCount = 40;
    // A display cube's node is held this high above the avatar, and this far plus
    // objectDistance per position ahead of it.
    static constexpr float kFollowHeight = 2.7f;
    static constexpr float kFollowLead = 0.6f;
    // Follow-tween duration of the slot next to the avatar.
    static constexpr float kFirstFollowSeconds = 0.001f;
    // Seconds of the settle shake asked at every re-lay.
    static constexpr float kSettleShakeSeconds = 0.6f;

    // The run root, moved forward; the avatar node is its direct child.
    cw::WeakRef<cw::Node> Parent;
    // The avatar node (Player, PlayerCollision, PlayerAnimationController, touch steering).
    cw::WeakRef<cw::Node> PlayerTr;
    // The display-cube template (see DisplayCubeTemplate.h).
    cw::Template baseCubePrefab;
    // The visible stack, built before the first frame (see above).
    std::vector<cw::WeakRef<cw::Node>> fullStack;
    // The spread-layout template: children mark where spilled cubes land.
    cw::Template spreadedCubePrefab;
    // Gives the selected material series to spilled cubes (empty until the material
    // manager exists; spilled cubes then keep the pool's materials).
    cw::WeakRef<MaterialManager> materialManager;
    // Forward speed of the run root, units per second.
    float speed = 12.0f;
    // Follow lag per slot, seconds.
    float delay = 0.03f;
    // Spacing of the slots along the running direction.
    float objectDistance = 2.1f;
    // Source of the per-frame steering sample.
    cw::WeakRef<SwipeController> swipeController;
    // The stack manager, whose last cut a spill copies.
    cw::WeakRef<StackManager> stackManager;
    // Called with every cube spilled onto the platform (the value ledger of the computer
    // player's runs listens); may be empty.
    std::function<void(StackObject&)> onCubeSpilled;

    // ---- handlers of the event hub (subscribed while active) ------------------------------
    // onLevelStarted: the run begins (state Platform).
    void OnTapToPlay(std::int32_t level);
    // onLevelCompleted: the climb is over (state LevelEndLadder).
    void OnLEvelCompleted(std::int32_t index);
    // onSwipeMove, and every frame of the platform run: run root forward, cubes follow.
    void MoveStackOnPlatform(SwipeInputData sample);
    // onObjectDeposited: the depositing display cube stops colliding unless it was given
    // another entry to show.
    void DepositFromFullStack(StackObject& cube);
    // onStackSortCompleted and onStackMergeCompleted: re-lays the slots from the list (slot i
    // shows entry i and collides exactly while it shows one); once the stack has left for
    // the calculator, only blanks the cubes whose entries have been banked.
    void UpdateFullStack(StackList& list);
    // onStackCorrupted: spills copies of the cubes the stack manager's cut took (its handler
    // runs first) onto the platform ahead; a cut at the last slot spills nothing.
    void SpawnCorruptedObjs(StackObject& cube);
    // onProgressMoveState: begins the level end (from Platform only).
    void ProgressMoveState(cw::Vec3 position);
    // onInsert: the cube's node becomes slot index, later slots move up by one.
    void InsertToStack(StackObject& cube, std::int32_t index);
    // onMergeFound: spins the slot that shows the merged cube, after a short delay.
    void RotateMergedObject(std::int32_t index);
    // onCameraTargetChanged: halves the speed; the nodes are ignored.
    void ChangeCameraTarget(cw::Node& lookAt, cw::Node& follow);

    // ---- steps --------------------------------------------------------------------------
    // Starts a follow tween of fullStack[ix] toward its place ahead of playerTr.
    void MoveStackObject(std::size_t ix, cw::Node& playerTr, float lag);
    // One frame of the level end: run root forward, avatar pulled toward x = 0.
    void MoveToLevelEnd();
    // Timed routine: sends node tr over the calculator, i hundredths of a second from now.
    cw::Routine MoveToCalculator(std::int32_t i, cw::WeakRef<cw::Node> tr);

    // ---- state (read-only) ----------------------------------------------------------------
    MoveState GetMoveState() const { return moveState_; }
    // The spread layout built before the first frame (nullptr before).
    cw::Node* RefSpreadedCubeTransforms() const { return refSpreadedCubeTransforms_.Get(); }
    // Where the level-end trigger was reported.
    cw::Vec3 GetCalculatorPos() const { return CalculatorPos_; }
    // The display cube of a slot (0 to 39), or nullptr.
    StackObject* Slot(int slot) const;

    // The enumerator's name ("Platform" ...).
    static std::string_view MoveStateName(MoveState state);

    // Subscribes / unsubscribes the handlers above.
    void OnActivate() override;
    void OnDeactivate() override;
    // Set-up: builds the visible stack and the spread layout.
    void OnStart() override;
    // The platform step or the level-end step, by state.
    void OnFrame() override;
    // Stops the level-end flights.
    void OnDestroy() override;

private:
    // Switches the box collider of a display cube's node.
    static void SetCollider(cw::Node& node, bool on);
    // Makes a slot show an entry (its rank, shownEntry, collider on) or, for none, blank.
    static void ShowEntry(StackObject& slot, StackObject* entry);
    // The re-lay during the level-end flight.
    void KeepFlights(const StackList& list);
    // Sends a blank display cube carrying entry from the avatar over the calculator.
    void SendAfterTheRow(StackObject& entry);

    cw::WeakRef<cw::Node> refSpreadedCubeTransforms_;
    MoveState moveState_ = MoveState::None;
    // True once the display cubes have been sent over the calculator.
    bool stackSent_ = false;
    cw::Vec3 CalculatorPos_{0.0f};
    cw::Subscriptions subscriptions_;
};
