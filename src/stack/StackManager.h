#pragma once

// The logical stack: the ordered list of cubes the avatar pushes and the rules that
// change it (a cube joins, an obstacle cuts, a front face takes the front cube, a deposit
// gate banks a cube, a sort gate sorts and then merges equal neighbours). It moves and
// draws nothing: after every change it announces the whole list through the event hub,
// and the visible stack redraws from it.
#include "defines/ObjHierarcy.h"
#include "defines/StackList.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <functional>

namespace cw {
class Node;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines
class PlayerAnimationController;

class StackManager final : public cw::Component {
public:
    using StackObject = qv::tarn::globalDefines::StackObject;
    using ObjHierarcy = qv::tarn::globalDefines::ObjHierarcy;

    // Spacing of stacked cubes; read by no rule (the visible stack has its own spacing).
    float ObjectDistance = 2.5f;
    // Declared; used by no rule.
    StackList objectSpecsCollectibles;
    // The stack list: entry 0 next to the avatar, the last entry the front of the stack.
    StackList objectSpecsCollected;
    // Declared; never invoked.
    std::function<void(StackObject&)> onAddToStack;
    // Declared; never invoked.
    std::function<void(StackObject&)> onRemoveFromStack;
    // The avatar's animation controller, given by the game manager when this registers.
    cw::WeakRef<PlayerAnimationController> playerAnimation;

    // The number of entries in the stack list.
    std::int32_t GetInstantStackCount() const;
    // The entries the last cut took off the stack, the one nearest the avatar first; the
    // visible stack spills copies of them.
    const StackList& LastCut() const { return lastCut_; }

    // ---- handlers of the event hub (subscribed while active) ------------------------------
    // A loose cube joined: appended at the front end, its node handed back to the pool.
    void AddToStack(StackObject& obj);
    // An obstacle body hit display cube obj: the entries from its slot on are removed.
    void CorruptStack(StackObject& obj);
    // An obstacle's front face met display cube obj: the front entry goes, if obj shows it.
    void CorruptLastOne(StackObject& obj);
    // A sort gate: orders the list by rank, highest first, and schedules two merge passes.
    void SortStack();
    // A deposit gate met display cube obj: the entry it shows is banked and removed.
    void DepositFromStack(StackObject& obj);
    // Inserts obj into the list at index (no notice is raised).
    void InsertToStack(StackObject& obj, std::int32_t index);

    // ---- operations -------------------------------------------------------------------
    // Timed routine: waits `time` seconds, then announces the list as it is then.
    cw::Routine NotifyStackUpdated(float time);
    // Replaces the equal neighbours obj1 and obj2 by one cube of the next rank placed at
    // index; returns the new cube's node, or nullptr (both cubes stay) when the pool
    // cannot supply that rank. mergeIx is accepted and not used.
    cw::Node* Merge(StackObject& obj1, StackObject& obj2, std::int32_t index, std::int32_t mergeIx,
                    ObjHierarcy hierarcy);

    void OnActivate() override;
    void OnDeactivate() override;
    // Registers with the game manager.
    void OnStart() override;
    void OnDestroy() override;

private:
    // One pass from the front of the stack toward the avatar, merging equal neighbours.
    cw::Routine MergePass();
    // Starts a merge pass after `seconds` of unscaled time.
    void ScheduleMergePass(float seconds);
    // Gives a cube's node back to the pool (deactivated and parked).
    void HandBackToPool(StackObject& obj);
    // The list's entry for this cube, or end().
    StackList::iterator Find(const StackObject& cube);
    // Writes every entry's position in the list into its stackIndex.
    void Renumber();

    StackList lastCut_;
    cw::Subscriptions subscriptions_;
};
