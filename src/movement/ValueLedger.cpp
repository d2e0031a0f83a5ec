/*
 * Keeps a running balance of cube value from hub events and, at the end of a level, compares it
 * with the stack list and the calculator's total. The stacking, cut, front, merge and deposit
 * handlers add to one shared set of books, which a level start clears. Cut, front and merge
 * handlers look up values in the stack list themselves, so they must run while the affected
 * entries are still in it. Two flags steer the flow: one tells gate deposits from calculator
 * deposits, the other lets a started level be checked once.
 */
#include "movement/ValueLedger.h"

#include "core/EventManager.h"
#include "movement/AdaptiveMover.h"
#include "platform/runtime/Node.h"
#include "platform/services/Log.h"
#include "stack/StackObject.h"

#include <algorithm>
#include <cstddef>
#include <utility>

using qv::tarn::globalDefines::CubeValue;

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("ledger");
}

// The list's index for a display cube's slot, if the slot shows an entry of it.
bool InList(const StackList& list, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

} // namespace

ValueLedger::ValueLedger(Sources sources, std::uint64_t seed)
    : sources_(std::move(sources)), seed_(seed) {}

void ValueLedger::OnLevelStarted(std::int32_t level) {
    books_ = Books{};
    books_.level = level;
    playing_ = true;
    stackSent_ = false;
    spilledCubes_.clear();
    // The mover is asked for again at each level start, so the source must be able to return the
    // new level's mover by then. With none, no spill is heard, and a cut that takes value shows up
    // as a difference at the level end. The weak reference turns the callback into a no-op once
    // the ledger is gone.
    if (AdaptiveMover* mover = sources_.mover ? sources_.mover() : nullptr) {
        mover->onCubeSpilled = [self = cw::WeakRef<ValueLedger>(this)](StackObject& cube) {
            if (ValueLedger* ledger = self.Get()) {
                ledger->OnCubeSpilled(cube);
            }
        };
    }
}

void ValueLedger::OnObjectStacked(StackObject& cube) {
    const std::int64_t value = CubeValue(cube.ObjectHierarcy());
    books_.stacked += value;
    // The match is by cube identity, not by rank, so a loose cube of equal value is not mistaken
    // for a spilled one. The value is already in stacked; pickedAgain is a share of it, not an
    // addition.
    const auto spilled = std::find_if(spilledCubes_.begin(), spilledCubes_.end(),
                                      [&cube](const auto& ref) { return ref.Is(&cube); });
    if (spilled != spilledCubes_.end()) {
        books_.pickedAgain += value;
        ++books_.cubesPickedAgain;
        // Dropping the entry makes a cube count as picked again once per spill; if it is spilled
        // later, it is added anew.
        spilledCubes_.erase(spilled);
    }
}

void ValueLedger::OnStackCorrupted(StackObject& displayCube) {
    // The stack manager cuts the entries from the hit slot on; the visible stack spills
    // copies of them, except after a cut at its last slot, which spills nothing.
    const StackList* list = Stack();
    const std::int32_t k = displayCube.GetObjIndex();
    if (list && InList(*list, k)) {
        // Everything from slot k to the end goes, not just the hit cube: with values 8, 4, 2 and k
        // = 1 the cut is worth 6.
        const std::int64_t value = ValueOf(*list, static_cast<std::size_t>(k));
        if (k == AdaptiveMover::kSlotCount - 1) {
            books_.lostAtLastSlot += value;
            // Size less k is the number of entries cut: a list of k + 1 entries loses one cube, a
            // list of k + 3 loses three.
            books_.cubesLostAtLastSlot += static_cast<std::int32_t>(list->size()) - k;
        } else {
            books_.cut += value;
        }
    }
}

void ValueLedger::OnStackFrontCollision(StackObject& displayCube) {
    // The front face takes the front entry, when this cube shows it.
    const StackList* list = Stack();
    const std::int32_t k = displayCube.GetObjIndex();
    // The front entry is the last in the list: with four entries a hit on slot 3 counts and hits
    // on slots 0 to 2 are ignored.
    if (list && InList(*list, k) && static_cast<std::size_t>(k) + 1 == list->size()) {
        books_.lostAtFront += ValueOf(*list, static_cast<std::size_t>(k));
        ++books_.cubesLostAtFront;
    }
}

void ValueLedger::OnMergeFound(std::int32_t index) {
    // Entries index and index + 1 become one cube of the next rank.
    const StackList* list = Stack();
    // Checking the upper index of the pair also keeps a merge reported at the last entry from
    // reading past the end.
    if (list && InList(*list, index + 1)) {
        for (std::size_t i = 0; i < 2; ++i) {
            const StackObject* cube = (*list)[static_cast<std::size_t>(index) + i].Get();
            books_.merged += cube ? CubeValue(cube->ObjectHierarcy()) : 0;
        }
    }
}

void ValueLedger::OnDepositCalculation(ObjHierarcy rank) {
    // One event serves both gates and calculator, so the flag decides which book gets the value.
    // It must be set before the calculator's first deposit, or that value is booked to the gates.
    if (stackSent_) {
        books_.banked += CubeValue(rank);
    } else {
        books_.deposited += CubeValue(rank);
        ++books_.cubesDeposited;
    }
}

void ValueLedger::OnProgressMoveState(cw::Vec3 /*position*/) {
    stackSent_ = true;
}

void ValueLedger::OnCubeSpilled(StackObject& cube) {
    books_.spilled += CubeValue(cube.ObjectHierarcy());
    ++books_.cubesSpilled;
    spilledCubes_.emplace_back(&cube);
}

void ValueLedger::OnLevelEnded(std::int32_t /*degree*/) {
    // A repeated level end, or one without a level start before it, is ignored, so a level adds at
    // most one finding.
    if (!playing_) {
        return;
    }
    playing_ = false;
    ++levelsChecked_;
    const Books& b = books_;
    const StackList* list = Stack();
    const std::int64_t held = list ? ValueOf(*list) : 0;
    const std::size_t cubes = list ? list->size() : 0;
    // Merged, spilled and pickedAgain are left out: a merge keeps value, spilled value already
    // left through cut, and picked-again value is inside stacked. For example, stacked 20, cut 6,
    // deposited 4 and banked 10 leave 0.
    const std::int64_t expected =
        b.stacked - b.cut - b.lostAtLastSlot - b.lostAtFront - b.deposited - b.banked;
    const std::int64_t calculator = sources_.banked ? sources_.banked() : 0;

    std::string problems;
    const auto add = [&problems](const std::string& text) {
        problems += problems.empty() ? text : "; " + text;
    };
    if (cubes != 0) {
        add(fmt::format("{} cubes worth {} still in the stack", cubes, held));
    }
    if (held != expected) {
        add(fmt::format("the stack holds {} where its books leave {} (difference {})", held,
                        expected, held - expected));
    }
    if (calculator != b.deposited + b.banked) {
        add(fmt::format("the calculator shows {} where the deposits banked {} (difference {})",
                        calculator, b.deposited + b.banked, calculator - b.deposited - b.banked));
    }
    // Cuts at the last slot are booked separately, so they cannot upset this comparison.
    if (b.spilled != b.cut) {
        add(fmt::format("cuts took {} off the stack and spilled {} (difference {})", b.cut,
                        b.spilled, b.spilled - b.cut));
    }
    if (!problems.empty()) {
        Report(fmt::format("value ledger: level {} (seed {}): {}. Books: stacked {} (picked again "
                           "{}), merged {}, cut {}, spilled {}, cut at the last slot {}, lost at a "
                           "front face {}, deposited at gates {}, banked at the calculator {}",
                           b.level, seed_, problems, b.stacked, b.pickedAgain, b.merged, b.cut,
                           b.spilled, b.lostAtLastSlot, b.lostAtFront, b.deposited, b.banked));
    }
}

// Sums the tail of the list from the given index; a start at or past the end gives 0.
std::int64_t ValueLedger::ValueOf(const StackList& list, std::size_t from) {
    std::int64_t value = 0;
    for (std::size_t i = from; i < list.size(); ++i) {
        const StackObject* cube = list[i].Get();
        value += cube ? CubeValue(cube->ObjectHierarcy()) : 0;
    }
    return value;
}

const StackList* ValueLedger::Stack() const {
    return sources_.stack ? sources_.stack() : nullptr;
}

void ValueLedger::Report(const std::string& finding) {
    Log().Error("{}", finding);
    findings_.push_back(finding);
}

// Handlers run only for events raised while subscribed, so activating in the middle of a level
// leaves its books incomplete.
void ValueLedger::OnActivate() {
    subscriptions_.Add(EventManager::onLevelStarted, this, &ValueLedger::OnLevelStarted);
    subscriptions_.Add(EventManager::onObjectStacked, this, &ValueLedger::OnObjectStacked);
    subscriptions_.Add(EventManager::onStackCorrupted, this, &ValueLedger::OnStackCorrupted);
    subscriptions_.Add(EventManager::onStackFrontCollision, this,
                       &ValueLedger::OnStackFrontCollision);
    subscriptions_.Add(EventManager::onMergeFound, this, &ValueLedger::OnMergeFound);
    subscriptions_.Add(EventManager::onDepositCalculation, this,
                       &ValueLedger::OnDepositCalculation);
    subscriptions_.Add(EventManager::onProgressMoveState, this, &ValueLedger::OnProgressMoveState);
    subscriptions_.Add(EventManager::onLevelEnded, this, &ValueLedger::OnLevelEnded);
}

void ValueLedger::OnDeactivate() {
    // Books and findings survive deactivation and can still be read.
    subscriptions_.Clear();
}
