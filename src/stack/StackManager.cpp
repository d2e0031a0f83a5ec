/*
 * Keeps the ordered list of stacked cubes and turns gameplay events into edits of it. While the
 * component is active, event hub handlers add, cut, sort, deposit or insert entries; apart from
 * insertion, a handler's edit is followed by EventManager::StackSortCompleted, at once or after a
 * short wait, so listeners can follow the list. A sort also schedules two merge passes, which run
 * as routines across frames and interleave with the other handlers, so they reread the list after
 * a wait. Entries are weak references whose nodes may already be parked in the pool; isStacked is
 * cleared when an entry leaves.
 */
#include "stack/StackManager.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "level/ObjectPooler.h"
#include "movement/PlayerAnimationController.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Haptics.h"
#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"
#include "stack/StackObject.h"

#include <algorithm>
#include <cstddef>

using qv::tarn::globalDefines::RankIndex;
using qv::tarn::globalDefines::RankOf;

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("stack");
}

void PlayHaptic(cw::World& world, cw::HapticPattern pattern) {
    if (cw::Haptics* haptics = world.GetServices().haptics) {
        haptics->Play(pattern);
    }
}

// True when index names an entry of the list.
bool InList(const StackList& list, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

std::ptrdiff_t Offset(std::int32_t index) {
    return static_cast<std::ptrdiff_t>(index);
}

} // namespace

std::int32_t StackManager::GetInstantStackCount() const {
    return static_cast<std::int32_t>(objectSpecsCollected.size());
}

// The node goes back to the pool at once, yet the entry stays: from here on the cube serves as a
// record of its rank and position, not as something visible. Its index is the new last slot, so a
// fourth cube gets index 3.
void StackManager::AddToStack(StackObject& obj) {
    objectSpecsCollected.emplace_back(&obj);
    HandBackToPool(obj);
    obj.SetObjIndex(GetInstantStackCount() - 1);
    obj.isStacked = true;
    EventManager::StackSortCompleted(objectSpecsCollected);
    PlayHaptic(GetWorld(), cw::HapticPattern::Selection);
}

// The slot comes from the display cube that was hit. Only the tail is removed, so the remaining
// entries keep their positions and need no renumbering: with 5 entries and a hit at slot 2,
// entries 2, 3 and 4 go and 0 and 1 stay.
void StackManager::CorruptStack(StackObject& obj) {
    const std::int32_t n = GetInstantStackCount();
    const std::int32_t k = obj.GetObjIndex();
    if (k == 0) {
        // The avatar no longer pushes anything.
        if (auto* anim = playerAnimation.Get()) {
            anim->SetPlayerAnimation(E_PLAYER_ANIM_STATE::Run, true);
        }
    }
    // Cleared even when the slot turns out to lie beyond the list, so that LastCut() does not
    // report the entries of an earlier cut again.
    lastCut_.clear();
    if (InList(objectSpecsCollected, k)) {
        // The lost entries leave the stack: their cubes become free stock of the pool again.
        lastCut_.assign(objectSpecsCollected.begin() + Offset(k), objectSpecsCollected.end());
        for (const auto& entry : lastCut_) {
            if (StackObject* lost = entry.Get()) {
                lost->isStacked = false;
            }
        }
        objectSpecsCollected.erase(objectSpecsCollected.begin() + Offset(k),
                                   objectSpecsCollected.end());
    } else {
        Log().Warning("cut at slot {} lies beyond the stack's {} entries; nothing removed", k, n);
    }
    // lastCut_ is filled before this wait begins, so listeners of the delayed announcement can
    // already read what was cut off.
    StartRoutine(NotifyStackUpdated(0.1f));
    PlayHaptic(GetWorld(), cw::HapticPattern::Warning);
}

void StackManager::CorruptLastOne(StackObject& obj) {
    const std::int32_t k = obj.GetObjIndex();
    // Only the display cube at the last slot may lose its entry: with 4 entries that is slot 3.
    // The test for a negative slot matters for an empty list, where slot -1 would satisfy 0 == -1
    // + 1 and then index out of range.
    if (k < 0 || GetInstantStackCount() != k + 1) {
        Log().Warning("Obstacle Front collision da mantık hatası !");
        return;
    }
    PlayHaptic(GetWorld(), cw::HapticPattern::Warning);
    // Blanks the display cube that was hit; the list entry is a separate cube and keeps its own
    // rank.
    obj.ObjectHierarcy(ObjHierarcy::LENGTH);
    if (StackObject* lost = objectSpecsCollected[static_cast<std::size_t>(k)].Get()) {
        lost->isStacked = false; // back to the pool's free stock
    }
    objectSpecsCollected.erase(objectSpecsCollected.begin() + Offset(k));
    EventManager::StackSortCompleted(objectSpecsCollected);
}

void StackManager::SortStack() {
    if (objectSpecsCollected.size() <= 1) {
        return;
    }
    Log().Info("sort");
    PlayHaptic(GetWorld(), cw::HapticPattern::Success);

    // Sorting brings equal ranks side by side, which the merge pass depends on because it compares
    // direct neighbours. The stable sort leaves cubes of equal rank in their previous order.
    StackList sorted = objectSpecsCollected;
    // Highest rank first; an entry whose cube is gone ranks below every cube.
    const auto key = [](const cw::WeakRef<StackObject>& entry) {
        const StackObject* cube = entry.Get();
        return cube ? RankIndex(cube->ObjectHierarcy()) : -1;
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&key](const auto& a, const auto& b) { return key(a) > key(b); });
    objectSpecsCollected = std::move(sorted);
    Renumber();
    EventManager::StackSortCompleted(objectSpecsCollected);

    ScheduleMergePass(0.5f);
    // A second pass picks up pairs the first one created behind its own position. Rank indices 2,
    // 2, 2, 2 become 2, 2, 3 and then 3, 3 when the first pass ends; the second pass joins those
    // two into a 4.
    ScheduleMergePass(1.5f);
}

void StackManager::DepositFromStack(StackObject& obj) {
    // The display cube names the entry it shows. Several cubes can enter a deposit zone in
    // one physics step, their contacts arrive in any order, and every deposit moves the
    // entries ahead of the banked one down the list: a slot index read after that names
    // another entry or none.
    StackObject* entry = obj.shownEntry.Get();
    if (!entry || Find(*entry) == objectSpecsCollected.end()) {
        // A contact of a cube whose entry left the stack earlier in the same step.
        Log().Info("deposit by '{}': it shows no stack entry; nothing banked",
                   obj.GetNode().Name());
        return;
    }
    EventManager::CalculateDeposit(entry->ObjectHierarcy());
    obj.ObjectHierarcy(ObjHierarcy::LENGTH);
    // Dropping the link makes a repeated contact of the same display cube end at the check above
    // instead of banking the entry twice, unless the cube has been given an entry again.
    obj.shownEntry = {};
    // Looked up again: the deposit's listeners ran in between and may have changed the list.
    if (const auto it = Find(*entry); it != objectSpecsCollected.end()) {
        entry->isStacked = false;
        HandBackToPool(*entry);
        objectSpecsCollected.erase(it);
    }
    EventManager::StackSortCompleted(objectSpecsCollected);
    PlayHaptic(GetWorld(), cw::HapticPattern::RigidImpact);
}

void StackManager::InsertToStack(StackObject& obj, std::int32_t index) {
    // An index equal to the count is valid and appends: with 3 entries, 0 to 3 are accepted.
    if (index < 0 || index > GetInstantStackCount()) {
        Log().Warning("insert at {} lies outside the stack's {} entries; nothing inserted", index,
                      GetInstantStackCount());
        return;
    }
    objectSpecsCollected.emplace(objectSpecsCollected.begin() + Offset(index), &obj);
}

cw::Routine StackManager::NotifyStackUpdated(float time) {
    co_await cw::WaitSeconds{time};
    EventManager::StackSortCompleted(objectSpecsCollected);
}

cw::Node* StackManager::Merge(StackObject& obj1, StackObject& obj2, std::int32_t index,
                              std::int32_t /*mergeIx*/, ObjHierarcy hierarcy) {
    // The next rank must exist before anything is taken from the pool. The rank is not written to
    // the new cube here; the pool is asked for a cube that already has it.
    const int rank = RankIndex(hierarcy);
    if (rank < 0 || rank + 1 >= qv::tarn::globalDefines::kRankCount) {
        Log().Warning("merge of rank {} has no next rank; skipped", rank);
        return nullptr;
    }
    // The new cube is taken first, so that a pool that cannot supply it leaves both cubes
    // in the stack instead of losing them.
    ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
    cw::Node* node = pool ? pool->GetPooledObject(RankOf(rank + 1)) : nullptr;
    StackObject* merged = node ? node->GetComponent<StackObject>() : nullptr;
    if (!merged) {
        Log().Warning("merge at {} skipped: no cube of rank {} to be had", index, rank + 1);
        return nullptr;
    }

    // Raised while both old cubes are still in the list, but after the replacement is secured, so
    // listeners hear only of merges that go ahead.
    EventManager::MergeFound(index);
    for (StackObject* gone : {&obj1, &obj2}) {
        HandBackToPool(*gone);
        gone->isStacked = false;
        // Looked up by identity for each cube, because erasing the first shifts positions and the
        // MergeFound listeners may have changed the list.
        if (const auto it = Find(*gone); it != objectSpecsCollected.end()) {
            objectSpecsCollected.erase(it);
        }
    }
    merged->SetObjIndex(index);
    node->SetActive(true);
    // Normally the clamp changes nothing: merging entries 4 and 3 of 5 at index 3 leaves 3
    // entries, and 3 is still a valid insert position. It matters when the list has become shorter
    // than index, where the iterator would otherwise run past the end.
    const std::int32_t at = std::clamp(index, 0, GetInstantStackCount());
    objectSpecsCollected.emplace(objectSpecsCollected.begin() + Offset(at), merged);
    merged->isStacked = true;
    merged->createdAfterMerge = true;
    // Two entries became one, so whatever follows the merged cube has moved down by one. This also
    // replaces the index set on the merged cube above if the clamp moved it.
    Renumber();
    return node;
}

cw::Routine StackManager::MergePass() {
    if (objectSpecsCollected.size() <= 1) {
        // A list too short to merge gets one frame to grow; the start index is read after that. If
        // it is still too short, the loop does not run.
        co_await cw::NextFrame{};
    }
    Log().Info("merge");
    std::int32_t i = GetInstantStackCount() - 1;
    std::int32_t mergeCount = 0;
    while (i >= 1) {
        // Other contacts change the list during the waits; it is read afresh at every
        // step, and a pass whose index has fallen off the end is over.
        if (!InList(objectSpecsCollected, i)) {
            co_return;
        }
        StackObject* a = objectSpecsCollected[static_cast<std::size_t>(i)].Get();
        StackObject* b = objectSpecsCollected[static_cast<std::size_t>(i - 1)].Get();
        if (a && b && a->ObjectHierarcy() == b->ObjectHierarcy() &&
            a->ObjectHierarcy() != ObjHierarcy::LENGTH) {
            const ObjHierarcy rank = a->ObjectHierarcy();
            if (rank == ObjHierarcy::OBJ_10) {
                // Ends the whole pass, not just this step. In a list still sorted highest first,
                // the entries nearer the avatar rank at least as high as this pair.
                co_return;
            }
            if (Merge(*a, *b, i - 1, mergeCount, rank) != nullptr) {
                ++mergeCount;
                // The pause shrinks toward the avatar: 0.08 s at i = 5, 0.04 s at i = 1. The
                // pointers a and b must not be used after it, since the list may change meanwhile.
                co_await cw::WaitSeconds{0.03f + 0.01f * static_cast<float>(i)};
                EventManager::StackMergeCompleted(objectSpecsCollected);
                PlayHaptic(GetWorld(), cw::HapticPattern::SoftImpact);
            }
        }
        // After a merge the new cube sits at i - 1, so this step compares it with its next
        // neighbour toward the avatar and merges can chain: rank indices 3, 2, 2 become 3, 3 and
        // then 4 in one pass.
        --i;
    }
}

void StackManager::ScheduleMergePass(float seconds) {
    // The delayed call belongs to the world's tweens and can outlast this component, hence the
    // weak reference. A manager that is gone or inactive when the time comes starts no pass.
    const cw::WeakRef<StackManager> self(this);
    GetWorld().Tweens().DelayedCall(seconds, [self] {
        StackManager* manager = self.Get();
        if (manager && manager->IsActiveAndEnabled()) {
            manager->StartRoutine(manager->MergePass());
        }
    });
}

void StackManager::HandBackToPool(StackObject& obj) {
    if (ObjectPooler* pool = ObjectPooler::SharedInstance.Get()) {
        pool->DestroyGameObj(obj.GetNode());
    } else {
        Log().Warning("no pool to take back the cube on '{}'", obj.GetNode().Name());
    }
}

// Compares identity, not rank, so two cubes showing the same value remain distinct entries.
StackList::iterator StackManager::Find(const StackObject& cube) {
    return std::find_if(objectSpecsCollected.begin(), objectSpecsCollected.end(),
                        [&cube](const auto& entry) { return entry.Is(&cube); });
}

void StackManager::Renumber() {
    // Entries whose cube is gone are skipped but still count as positions, so a cube behind such a
    // gap keeps its true list index.
    for (std::size_t i = 0; i < objectSpecsCollected.size(); ++i) {
        if (StackObject* cube = objectSpecsCollected[i].Get()) {
            cube->SetObjIndex(static_cast<std::int32_t>(i));
        }
    }
}

void StackManager::OnActivate() {
    subscriptions_.Add(EventManager::onObjectStacked, this, &StackManager::AddToStack);
    subscriptions_.Add(EventManager::onStackCorrupted, this, &StackManager::CorruptStack);
    subscriptions_.Add(EventManager::onStackFrontCollision, this, &StackManager::CorruptLastOne);
    subscriptions_.Add(EventManager::onStackSort, this, &StackManager::SortStack);
    subscriptions_.Add(EventManager::onObjectDeposited, this, &StackManager::DepositFromStack);
    subscriptions_.Add(EventManager::onInsert, this, &StackManager::InsertToStack);
}

void StackManager::OnDeactivate() {
    subscriptions_.Clear();
}

void StackManager::OnStart() {
    if (auto* gm = GameManager::instance.Get()) {
        // Registering is also how playerAnimation gets filled; until then a cut at slot 0 leaves
        // the animation alone.
        gm->SetStackManager(this);
    }
}

void StackManager::OnDestroy() {
    // Waiting routines resume into members of this object, so they have to be stopped before it
    // goes.
    StopAllRoutines();
}
