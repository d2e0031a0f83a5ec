/*
 * Pushes the run forward and keeps a row of display cubes in agreement with the stack manager's
 * list. OnStart builds the row; from then on moveState_ selects the motion OnFrame applies, while
 * events change what the row shows. Sort and merge notices redraw it through UpdateFullStack, and
 * a cut copies the lost entries onto the platform. ProgressMoveState launches the row toward the
 * calculator and sets stackSent_, after which the same notices go to KeepFlights, because cubes in
 * flight must keep their own entries.
 */
#include "movement/AdaptiveMover.h"

#include "core/EventManager.h"
#include "defines/Tags.h"
#include "level/ObjectPooler.h"
#include "movement/PlayerAnimationController.h"
#include "movement/Shake.h"
#include "movement/SwipeController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/tween/TweenManager.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"
#include "ui/MaterialManager.h"

#include <algorithm>
#include <functional>

using qv::tarn::globalDefines::ObjHierarcy;

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("movement");
}

// The spread layout sits this far ahead of and below the first empty slot.
constexpr float kSpreadAhead = 12.0f;
constexpr float kSpreadBelow = 1.0f;
// A spilled cube lands this far beyond its mark.
constexpr float kSpillBeyondMark = 8.0f;
constexpr float kSpillShakeSeconds = 0.65f;
// Merge spin: delay base and step per stack index, target angles, duration.
constexpr float kSpinDelay = 0.03f;
constexpr float kSpinDelayPerIndex = 0.01f;
constexpr cw::Vec3 kSpinTarget{0.0f, 0.0f, -720.0f};
constexpr float kSpinSeconds = 0.5f;
// Level-end flight: departure step per position, landing row, durations, side target.
constexpr float kFlightDepartureStep = 0.01f;
constexpr float kFlightLandingAhead = 35.0f;
constexpr float kFlightLandingStep = 0.3f;
constexpr float kFlightZSeconds = 0.2f;
constexpr float kFlightXSeconds = 0.4f;
constexpr float kFlightSideX = 20.0f;
constexpr float kCameraSpeedFactor = 0.5f;

// Yields nullptr for a node that is gone as well as for one without the cube component, so one
// test at the caller covers both.
qv::tarn::globalDefines::StackObject* CubeOf(const cw::WeakRef<cw::Node>& node) {
    return node ? node->GetComponent<qv::tarn::globalDefines::StackObject>() : nullptr;
}

} // namespace

// ---- handlers ----------------------------------------------------------------------------

void AdaptiveMover::OnTapToPlay(std::int32_t /*level*/) {
    moveState_ = MoveState::Platform;
}

void AdaptiveMover::OnLEvelCompleted(std::int32_t /*index*/) {
    // OnFrame has no case for this state, so the forward motion stops here.
    moveState_ = MoveState::LevelEndLadder;
}

void AdaptiveMover::MoveStackOnPlatform(SwipeInputData /*sample*/) {
    if (cw::Node* root = Parent.Get()) {
        // Scaling by the frame time keeps the pace independent of the frame rate: at speed 12 a
        // frame of 0.02 s advances 0.24.
        root->Translate(root->Forward() * speed * GetWorld().GetTime().DeltaTime());
    }
    // Without the avatar at the front the cubes have nothing to follow; the root has already moved
    // by then.
    if (fullStack.empty() || !fullStack[0]) {
        return;
    }
    cw::Node& player = *fullStack[0];
    for (std::size_t ix = 1; ix < fullStack.size(); ++ix) {
        MoveStackObject(ix, player, delay);
    }
}

void AdaptiveMover::MoveStackObject(std::size_t ix, cw::Node& playerTr, float lag) {
    cw::Node* node = ix < fullStack.size() ? fullStack[ix].Get() : nullptr;
    if (!node) {
        return;
    }
    const cw::Vec3 p = playerTr.Position();
    // Targets are measured from the avatar, not from the cube before, so a missing cube leaves a
    // gap without shifting the others. Position 3 with spacing 2.1 lies 0.6 + 6.3 = 6.9 ahead.
    const cw::Vec3 target{p.x, p.y + kFollowHeight,
                          p.z + kFollowLead + objectDistance * static_cast<float>(ix)};
    // The general formula would give position 1 a duration of zero, so it has its own tiny one.
    // Position 3 with lag 0.03 takes 0.06 s, position 40 takes 1.17 s. The subtraction is
    // unsigned, so ix must be at least 1; the avatar's position 0 must not be passed.
    const float seconds = ix == 1 ? kFirstFollowSeconds : static_cast<float>(ix - 1) * lag;
    // Earlier follow tweens of the node are left running: the tween manager steps them in
    // start order, so the newest one writes last.
    GetWorld().Tweens().Move(*node, target, seconds);
}

void AdaptiveMover::DepositFromFullStack(StackObject& cube) {
    // The stack manager's handler of the same event has already given the slot its next
    // entry when the slot was not the front one: only a cube left with nothing to show
    // stops colliding.
    SetCollider(cube.GetNode(), cube.shownEntry.Get() != nullptr);
}

void AdaptiveMover::UpdateFullStack(StackList& list) {
    // A normal re-lay would hand entries to cubes by position, and a cube already in flight would
    // suddenly carry another one.
    if (stackSent_) {
        KeepFlights(list);
        return;
    }
    const std::size_t s = list.size();
    // Taken from the row itself and not from kSlotCount, because InsertToStack can lengthen it.
    const std::size_t slots = fullStack.empty() ? 0 : fullStack.size() - 1;
    // With 5 entries and 40 slots, slots 0 to 4 are filled here and slots 5 to 39 are blanked
    // further down.
    const std::size_t shown = std::min(s, slots);
    if (s > static_cast<std::size_t>(kSlotCount)) {
        Log().Error("40 DAN FAZLA STACK !");
    }
    for (std::size_t i = 0; i < shown; ++i) {
        if (StackObject* slot = CubeOf(fullStack[i + 1])) {
            // An entry whose cube is gone has nothing to show: its slot is drawn blank.
            ShowEntry(*slot, list[i].Get());
        }
    }
    // An overfull list still has its leading entries drawn above, but the spread layout is not
    // moved and no shake is asked.
    if (s > static_cast<std::size_t>(kSlotCount)) {
        return;
    }
    if (s < slots) {
        // Entry count s is also the index of the first blank slot, which sits one position later
        // in fullStack: 5 entries lead to fullStack[6].
        cw::Node* firstBlank = fullStack[s + 1].Get();
        cw::Node* layout = refSpreadedCubeTransforms_.Get();
        if (firstBlank && layout) {
            const cw::Vec3 at = firstBlank->Position();
            // Places the marks SpawnCorruptedObjs reads at the next cut. A full row has no blank
            // slot to measure from, so the layout then stays where it was.
            layout->SetPosition({0.0f, at.y - kSpreadBelow, at.z + kSpreadAhead});
        }
    }
    for (std::size_t i = s; i < slots; ++i) {
        if (StackObject* slot = CubeOf(fullStack[i + 1])) {
            ShowEntry(*slot, nullptr);
        }
    }
    // The first empty slot is asked too, so a cube that just left the front settles.
    const std::size_t lastAsked = std::min(s, slots == 0 ? 0 : slots - 1);
    // With 3 entries and 40 slots, slots 0 to 3 are asked; with 40 entries the limit is slot 39.
    // The test against slots covers a row without any cubes, where the limit is 0.
    for (std::size_t i = 0; i < slots && i <= lastAsked; ++i) {
        cw::Node* node = fullStack[i + 1].Get();
        if (Shake* shake = node ? node->GetComponent<Shake>() : nullptr) {
            shake->ShakeCube(kSettleShakeSeconds, static_cast<std::int32_t>(i + 1));
        }
    }
}

// The one place that changes rank, shownEntry and collider together. An empty shownEntry is how
// the rest of the class recognises a blank cube, so the three must not drift apart.
void AdaptiveMover::ShowEntry(StackObject& slot, StackObject* entry) {
    // LENGTH stands for no rank: an entry that carries it is treated like a missing one.
    if (entry == nullptr || entry->ObjectHierarcy() == ObjHierarcy::LENGTH) {
        SetCollider(slot.GetNode(), false);
        slot.ObjectHierarcy(ObjHierarcy::LENGTH);
        slot.shownEntry = {};
        return;
    }
    // A slot that already has the entry's rank is not given it again, so a re-lay that changes
    // nothing leaves its look alone.
    if (slot.ObjectHierarcy() != entry->ObjectHierarcy()) {
        slot.SetObjHierarcy(entry->ObjectHierarcy());
    }
    slot.shownEntry = entry;
    // Whatever it showed before and whatever switched it off: a slot that shows an entry
    // meets gates, obstacles and loose cubes.
    SetCollider(slot.GetNode(), true);
}

// Works in two passes, and the order matters: the first blanks cubes whose entries have been
// banked, which frees them for the second to carry entries no cube has yet.
void AdaptiveMover::KeepFlights(const StackList& list) {
    // The row has left for the calculator, so there is no row to close up: every flying
    // cube keeps the entry it carries until that entry has left the list (banked).
    std::vector<const StackObject*> carried;
    for (std::size_t b = 1; b < fullStack.size(); ++b) {
        StackObject* cube = CubeOf(fullStack[b]);
        const StackObject* entry = cube ? cube->shownEntry.Get() : nullptr;
        if (!entry) {
            continue;
        }
        // Compares identity, not rank, since two entries of equal rank are still different cubes.
        if (std::none_of(list.begin(), list.end(),
                         [entry](const auto& e) { return e.Is(entry); })) {
            ShowEntry(*cube, nullptr);
        } else {
            carried.push_back(entry);
        }
    }
    // A cube the runner takes after the row has left (one the cut before the level end
    // spilled) follows the others: a blank display cube carries it over the calculator.
    for (const auto& ref : list) {
        // Entries found in carried already have a cube; sending them again would show the same
        // entry twice.
        StackObject* entry = ref.Get();
        if (entry && std::find(carried.begin(), carried.end(), entry) == carried.end()) {
            SendAfterTheRow(*entry);
        }
    }
}

void AdaptiveMover::SendAfterTheRow(StackObject& entry) {
    cw::Node* player = PlayerTr.Get();
    for (std::size_t b = 1; b < fullStack.size() && player; ++b) {
        StackObject* cube = CubeOf(fullStack[b]);
        // A cube that still carries an entry is busy; the first blank one is taken and the loop
        // ends there.
        if (!cube || cube->shownEntry) {
            continue;
        }
        cw::Node& node = cube->GetNode();
        // The chosen cube may still be under tweens from its own flight, which would pull it away
        // from the position set next.
        GetWorld().Tweens().Kill(node);
        // The same spot MoveStackObject aims at for position 1: 2.7 up and, with spacing 2.1, 2.7
        // ahead.
        node.SetPosition(player->Position() +
                         cw::Vec3{0.0f, kFollowHeight, kFollowLead + objectDistance});
        // A cube that has finished a flight was hidden at its end, so it must be made visible
        // again.
        if (auto* renderer = node.GetComponentInChildren<cw::MeshRenderer>()) {
            renderer->SetEnabled(true);
        }
        ShowEntry(*cube, &entry);
        // Departure number 1 gives the shortest wait, 0.01 s.
        StartRoutine(MoveToCalculator(1, fullStack[b]));
        return;
    }
    Log().Warning("no display cube is free to carry a cube taken after the row left");
}

void AdaptiveMover::SpawnCorruptedObjs(StackObject& cube) {
    const auto found = std::find_if(fullStack.begin(), fullStack.end(),
                                    [&cube](const auto& node) { return node.Is(&cube.GetNode()); });
    // Position 0 is excluded because it holds the avatar; an empty row is caught here too, since
    // begin and end are then equal.
    if (found == fullStack.begin() || found == fullStack.end()) {
        Log().Warning("AdaptiveMover.SpawnCorruptedObjs: {} is not a display cube of fullStack",
                      cube.GetNode().Name());
        return;
    }
    const auto a = static_cast<std::size_t>(found - fullStack.begin());
    const std::size_t n = fullStack.size();
    // Position n - 1 is the last slot, 40 in a row of 41 nodes. The cube is only blanked, and
    // LastCut is not consulted.
    if (a == n - 1) {
        ShowEntry(cube, nullptr);
        return;
    }
    ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
    cw::Node* layout = refSpreadedCubeTransforms_.Get();
    const StackManager* manager = stackManager.Get();
    if (!pool || !layout || !manager) {
        // The message names the first thing missing, in the order pool, layout, stack manager.
        Log().Error("AdaptiveMover.SpawnCorruptedObjs: no {} to spill from",
                    !pool    ? "ObjectPooler::SharedInstance"
                    : layout ? "stackManager"
                             : "spread layout");
        return;
    }
    // Copies of the entries the cut took, rather than of what the slots show: after a merge
    // the slots show the list as it was until the merge's notice, up to 0.4 s later, and a
    // cut in that time would spill cubes the stack no longer holds.
    const StackList& lost = manager->LastCut();
    cw::TweenManager& tweens = GetWorld().Tweens();
    // j picks both the lost entry and the layout child, so an entry that is skipped leaves its
    // mark empty and the later cubes keep their own places.
    for (std::size_t j = 0; j < lost.size(); ++j) {
        const StackObject* entry = lost[j].Get();
        if (!entry || entry->ObjectHierarcy() == ObjHierarcy::LENGTH) {
            continue;
        }
        cw::Node* mark = layout->Child(j);
        if (!mark) {
            Log().Error("spreadedCubePrefab has no child {}: spilled cube {} has no mark", j, j);
            continue;
        }
        cw::Node* spilled = pool->GetPooledObject(entry->ObjectHierarcy());
        if (!spilled) {
            continue; // the pool has warned that it cannot supply the rank
        }
        auto* copy = spilled->GetComponent<StackObject>();
        // A parked cube was not listening when the series last changed: hand it the
        // current one (none before the first load, when it keeps its own).
        if (const MaterialManager* materials = materialManager.Get(); copy && materials) {
            // The list is checked for presence and content before it is handed over, so a spilled
            // cube is never given an empty series.
            if (const auto& list = materials->GetMaterials(); list && !list->empty()) {
                copy->NewMaterialLoad(list);
            }
        }
        spilled->SetActive(true);
        // Puts the copy on a layer other than that of the display cubes, which OnStart sets to
        // kPicked.
        spilled->SetLayer(cubeway::layers::kSpilled);
        if (copy) {
            copy->isStacked = false;
        }
        Log().Info("spreading ix :{}", j);
        // A mark at the layout's origin puts its cube 12 + 8 = 20 ahead of the first blank slot as
        // measured at the last re-lay, and 1 below it.
        spilled->SetPosition(mark->Position() + cw::Vec3{0.0f, 0.0f, kSpillBeyondMark});
        tweens.ShakePosition(*spilled, kSpillShakeSeconds, 1.0f, 10, 90.0f, false, true);
        // Called last, so the listener receives a cube that is active, placed and marked as not
        // stacked.
        if (copy && onCubeSpilled) {
            onCubeSpilled(*copy);
        }
    }
}

void AdaptiveMover::ProgressMoveState(cw::Vec3 position) {
    Log().Info("Move State : {}", MoveStateName(moveState_));
    // The state is overwritten at the end, so a second report that arrives during the entrance
    // does not launch the row again.
    if (moveState_ == MoveState::Platform) {
        StopAllRoutines();
        cw::TweenManager& tweens = GetWorld().Tweens();
        const std::size_t n = fullStack.size();
        for (std::size_t b = 1; b < n; ++b) {
            cw::Node* node = fullStack[b].Get();
            if (!node) {
                continue;
            }
            // The follow tweens started on the platform would keep pulling the cube back to its
            // place in the row. All kills happen in this loop, before any departure wait has
            // ended, so they can't hit the flight tweens.
            tweens.Kill(*node);
            if (node->Parent()) {
                // Off the run root, the cube no longer shares the root's forward motion, which
                // continues during the entrance.
                node->Detach();
                // Wait number b is paired with the cube at n - b, so the far end leaves first: in
                // a row of 41 nodes, b = 1 sends position 40 after 0.01 s and b = 40 sends
                // position 1 after 0.4 s. n - b never reaches 0, so the avatar is not sent.
                StartRoutine(MoveToCalculator(static_cast<std::int32_t>(b), fullStack[n - b]));
            }
        }
        stackSent_ = true;
        // Set after the routines are started but in time for them, because each reads it only
        // after its wait.
        CalculatorPos_ = position;
        cw::Node* player = PlayerTr.Get();
        if (auto* anim = player ? player->GetComponent<PlayerAnimationController>() : nullptr) {
            anim->SetPlayerAnimation(E_PLAYER_ANIM_STATE::Run, true);
        }
    }
    moveState_ = MoveState::LevelEndEntrance;
}

// tr is taken by value because the routine outlives the call that started it; a reference to the
// caller's row could dangle once the row changes.
cw::Routine AdaptiveMover::MoveToCalculator(std::int32_t i, cw::WeakRef<cw::Node> tr) {
    co_await cw::WaitSeconds{static_cast<float>(i) * kFlightDepartureStep};
    // Looked up after the wait, since the node may have gone in the meantime.
    cw::Node* node = tr.Get();
    if (!node) {
        co_return;
    }
    cw::World& world = GetWorld();
    // The flight is a chain: along z for 0.2 s, then sideways for 0.4 s, then hidden. The
    // callbacks run after the routine has returned, so they hold copies of tr and resolve it anew
    // each time.
    std::function<void()> hide = [tr] {
        cw::Node* flown = tr.Get();
        if (auto* renderer = flown ? flown->GetComponentInChildren<cw::MeshRenderer>() : nullptr) {
            renderer->SetEnabled(false);
        }
    };
    std::function<void()> toSide = [tr, &world, hide] {
        cw::Node* flown = tr.Get();
        if (!flown) {
            return;
        }
        // An even split between the sides: 0.3 sends the cube to x = 20, 0.7 to x = -20.
        const float r = world.Rand().Range(0.0f, 1.0f);
        world.Tweens()
            .MoveX(*flown, r < 0.5f ? kFlightSideX : -kFlightSideX, kFlightXSeconds)
            .OnComplete(hide);
    };
    // Later departures land shorter, which keeps the cubes in a row: number 1 lands 34.7 beyond
    // the calculator position, number 40 lands 23 beyond it.
    const float landingZ =
        CalculatorPos_.z + kFlightLandingAhead - kFlightLandingStep * static_cast<float>(i);
    world.Tweens().MoveZ(*node, landingZ, kFlightZSeconds).OnComplete(toSide);
}

void AdaptiveMover::MoveToLevelEnd() {
    const float dt = GetWorld().GetTime().DeltaTime();
    if (cw::Node* root = Parent.Get()) {
        root->Translate(root->Forward() * speed * dt);
    }
    if (cw::Node* player = PlayerTr.Get()) {
        const cw::Vec3 p = player->Position();
        // Each frame removes the fraction t of the remaining offset: x = 3 at 0.02 s becomes 2.94.
        // Capping t at 1 makes a very long frame end at x = 0 instead of overshooting to the other
        // side.
        const float t = std::clamp(dt, 0.0f, 1.0f);
        player->SetPosition({p.x - p.x * t, p.y, p.z});
    }
}

void AdaptiveMover::InsertToStack(StackObject& cube, std::int32_t index) {
    if (fullStack.empty()) {
        return;
    }
    // Position 0 is the avatar: an index outside the slots inserts at the nearer end.
    const auto size = static_cast<std::int64_t>(fullStack.size());
    // Computed in 64 bits so that adding 1 to the largest index can't overflow. In a row of 41
    // nodes, index 3 gives position 4, index -5 gives 1, and index 100 gives 41, which appends.
    const std::int64_t at = std::clamp<std::int64_t>(std::int64_t{index} + 1, 1, size);
    fullStack.insert(fullStack.begin() + static_cast<std::ptrdiff_t>(at),
                     cw::WeakRef<cw::Node>(&cube.GetNode()));
}

void AdaptiveMover::RotateMergedObject(std::int32_t index) {
    // Slot 4 waits 0.03 + 0.04 = 0.07 s, so merges further along the row spin slightly later.
    const float seconds = kSpinDelay + kSpinDelayPerIndex * static_cast<float>(index);
    cw::WeakRef<AdaptiveMover> self(this);
    GetWorld().Tweens().DelayedCall(
        seconds,
        [self, index] {
            AdaptiveMover* mover = self.Get();
            if (!mover || index < 0) {
                return;
            }
            // The slot is resolved when the delay ends, so the cube that spins is whichever one
            // holds the slot then, even if an insert has shifted the row.
            const auto position = static_cast<std::size_t>(index) + 1;
            cw::Node* node =
                position < mover->fullStack.size() ? mover->fullStack[position].Get() : nullptr;
            if (node) {
                mover->GetWorld().Tweens().Rotate(*node, kSpinTarget, kSpinSeconds,
                                                  cw::RotateMode::Fast);
            }
        },
        true);
}

void AdaptiveMover::ChangeCameraTarget(cw::Node& /*lookAt*/, cw::Node& /*follow*/) {
    // The halving compounds: one call takes 12 to 6, a second takes it to 3.
    speed *= kCameraSpeedFactor;
}

// ---- state -------------------------------------------------------------------------------

AdaptiveMover::StackObject* AdaptiveMover::Slot(int slot) const {
    // Without the slot >= 0 test below, slot -1 would wrap round to position 0 and reach the
    // avatar's node.
    const auto position = static_cast<std::size_t>(slot) + 1;
    return slot >= 0 && position < fullStack.size() ? CubeOf(fullStack[position]) : nullptr;
}

std::string_view AdaptiveMover::MoveStateName(MoveState state) {
    switch (state) {
    case MoveState::Platform:
        return "Platform";
    case MoveState::LevelEndEntrance:
        return "LevelEndEntrance";
    case MoveState::LevelEndLadder:
        return "LevelEndLadder";
    case MoveState::Dance:
        return "Dance";
    case MoveState::None:
        return "None";
    }
    // Covers a value cast from a number outside the enumerators; the switch has no default.
    return "None";
}

void AdaptiveMover::SetCollider(cw::Node& node, bool on) {
    if (auto* collider = node.GetComponent<cw::BoxCollider>()) {
        collider->SetEnabled(on);
    }
}

// ---- hooks -------------------------------------------------------------------------------

void AdaptiveMover::OnActivate() {
    subscriptions_.Add(EventManager::onLevelStarted, this, &AdaptiveMover::OnTapToPlay);
    subscriptions_.Add(EventManager::onLevelCompleted, this, &AdaptiveMover::OnLEvelCompleted);
    subscriptions_.Add(EventManager::onSwipeMove, this, &AdaptiveMover::MoveStackOnPlatform);
    subscriptions_.Add(EventManager::onObjectDeposited, this, &AdaptiveMover::DepositFromFullStack);
    // Sort and merge share one handler because it redraws from the list alone and needs no record
    // of what changed.
    subscriptions_.Add(EventManager::onStackSortCompleted, this, &AdaptiveMover::UpdateFullStack);
    subscriptions_.Add(EventManager::onStackMergeCompleted, this, &AdaptiveMover::UpdateFullStack);
    subscriptions_.Add(EventManager::onStackCorrupted, this, &AdaptiveMover::SpawnCorruptedObjs);
    subscriptions_.Add(EventManager::onProgressMoveState, this, &AdaptiveMover::ProgressMoveState);
    subscriptions_.Add(EventManager::onInsert, this, &AdaptiveMover::InsertToStack);
    subscriptions_.Add(EventManager::onMergeFound, this, &AdaptiveMover::RotateMergedObject);
    subscriptions_.Add(EventManager::onCameraTargetChanged, this,
                       &AdaptiveMover::ChangeCameraTarget);
}

void AdaptiveMover::OnDeactivate() {
    subscriptions_.Clear();
}

void AdaptiveMover::OnStart() {
    cw::Node* player = PlayerTr.Get();
    const char* missing = !player                       ? "PlayerTr"
                          : !baseCubePrefab.IsSet()     ? "baseCubePrefab"
                          : !spreadedCubePrefab.IsSet() ? "spreadedCubePrefab"
                                                        : nullptr;
    // Only the first unset field is reported, in the order tested above.
    if (missing) {
        Log().Error("AdaptiveMover on {}: field {} is not set; the visible stack is not built",
                    GetNode().Name(), missing);
        // The handlers stay subscribed after this return, so code that indexes fullStack has to
        // cope with a row that was never built.
        moveState_ = MoveState::None;
        return;
    }
    cw::World& world = GetWorld();
    // Replaces whatever the list held. The avatar has to go in first, since slot numbers are
    // turned into positions by adding 1.
    fullStack.assign(1, cw::WeakRef<cw::Node>(player));
    cw::Node& layout = world.Instantiate(spreadedCubePrefab);
    refSpreadedCubeTransforms_ = &layout;
    cw::Node* runRoot = player->Parent();
    for (int i = 0; i < kSlotCount; ++i) {
        cw::Node& cube = world.Instantiate(baseCubePrefab);
        // A starting place only: slot 3 begins 6.3 ahead and 1 up, and the first follow tweens
        // then lift it to its held height.
        cube.SetPosition(player->Position() +
                         cw::Vec3{0.0f, 1.0f, objectDistance * static_cast<float>(i)});
        cube.SetParent(runRoot, true);
        // The cube has no entry yet, and a blank slot must not collide; ShowEntry switches the
        // collider on with the first entry.
        SetCollider(cube, false);
        if (auto* display = cube.GetComponent<StackObject>()) {
            display->SetObjIndex(i);
            display->isStacked = true;
        }
        cube.SetLayer(cubeway::layers::kPicked);
        fullStack.emplace_back(&cube);
    }
    // As a child of the run root, the layout travels with the run between re-lays, so its marks
    // stay ahead of the row.
    layout.SetParent(runRoot, true);
    moveState_ = MoveState::None;
}

void AdaptiveMover::OnFrame() {
    switch (moveState_) {
    case MoveState::LevelEndEntrance:
        MoveToLevelEnd();
        break;
    case MoveState::Platform: {
        SwipeController* swipe = swipeController.Get();
        // A missing swipe controller does not stop the run: the step gets an empty sample, and it
        // makes no use of the sample anyway.
        MoveStackOnPlatform(swipe ? swipe->GetSwipeInputData() : SwipeInputData{});
        break;
    }
    default:
        break;
    }
}

void AdaptiveMover::OnDestroy() {
    // A routine still in its departure wait would otherwise resume and use this component after it
    // is gone.
    StopAllRoutines();
}
