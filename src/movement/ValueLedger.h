#pragma once

// The value ledger of the computer player's runs: per level it adds up the value of the
// cubes that join the stack (loose cubes, the first cube and spilled cubes picked again),
// that merges combine (a merge keeps value), that a cut takes off the stack and spills
// onto the platform (or loses, at the last slot), that a front face takes, that deposit gates bank
// and that the calculator banks at the level end. When the level ends it checks the books against
// the game's own state:
// - the stack is empty (every cube flown into the calculator was banked);
// - the value the stack holds is what joined it less what left it;
// - the calculator's total is what the deposits banked;
// - a cut spilled exactly the value it took off the stack.
// A level that fails a check is a finding: logged as an error (logger "ledger") naming the
// level, the seed and the differences, and kept in Findings().
//
// It follows the stack through the event hub and reads the stack list in some handlers
// before the stack manager changes it, so it must subscribe before the stack manager does:
// it lives on a persistent node, made before the first game scene loads.
#include "defines/ObjHierarcy.h"
#include "defines/StackList.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines
class AdaptiveMover;

class ValueLedger final : public cw::Component {
public:
    using StackObject = qv::tarn::globalDefines::StackObject;
    using ObjHierarcy = qv::tarn::globalDefines::ObjHierarcy;

    // Where the ledger reads the level's state.
    struct Sources {
        // The stack list of the level being played, or nullptr.
        std::function<const StackList*()> stack;
        // What the level's calculator has banked (the game manager's point).
        std::function<std::int64_t()> banked;
        // The visible stack of the level, whose spills the ledger hears, or nullptr.
        std::function<AdaptiveMover*()> mover;
    };

    // seed: the run's seed, named in every finding.
    ValueLedger(Sources sources, std::uint64_t seed);

    // One level's books, in value (2 for a rank-0 cube).
    struct Books {
        std::int32_t level = 0;
        std::int64_t stacked = 0;
        std::int64_t merged = 0;
        std::int64_t cut = 0;
        std::int64_t spilled = 0;
        std::int64_t pickedAgain = 0;
        // A cut at the visible stack's last slot spills nothing: that cube is lost.
        std::int64_t lostAtLastSlot = 0;
        std::int64_t lostAtFront = 0;
        std::int64_t deposited = 0;
        std::int64_t banked = 0;
        // The same movements counted in cubes, for the balancing report.
        std::int32_t cubesLostAtFront = 0;
        std::int32_t cubesLostAtLastSlot = 0;
        std::int32_t cubesSpilled = 0;
        std::int32_t cubesPickedAgain = 0;
        std::int32_t cubesDeposited = 0;
    };

    // Levels whose end was checked.
    std::size_t LevelsChecked() const { return levelsChecked_; }
    // One text per level that failed a check.
    const std::vector<std::string>& Findings() const { return findings_; }
    // The books of the level being played (or of the last one checked).
    const Books& Current() const { return books_; }

    // ---- handlers of the event hub (subscribed while active) ------------------------------
    void OnLevelStarted(std::int32_t level);
    void OnObjectStacked(StackObject& cube);
    void OnStackCorrupted(StackObject& displayCube);
    void OnStackFrontCollision(StackObject& displayCube);
    void OnMergeFound(std::int32_t index);
    void OnDepositCalculation(ObjHierarcy rank);
    void OnProgressMoveState(cw::Vec3 position);
    void OnLevelEnded(std::int32_t degree);
    // Called by the visible stack for every cube it spills onto the platform.
    void OnCubeSpilled(StackObject& cube);

    void OnActivate() override;
    void OnDeactivate() override;

private:
    // The value the stack list holds (an entry whose cube is gone holds none).
    static std::int64_t ValueOf(const StackList& list, std::size_t from = 0);
    const StackList* Stack() const;
    void Report(const std::string& finding);

    Sources sources_;
    std::uint64_t seed_;
    Books books_;
    bool playing_ = false;
    // True from the stack's departure for the calculator: deposits from then on are the
    // calculator's.
    bool stackSent_ = false;
    // The spilled cubes still lying on the platform.
    std::vector<cw::WeakRef<StackObject>> spilledCubes_;
    std::size_t levelsChecked_ = 0;
    std::vector<std::string> findings_;
    cw::Subscriptions subscriptions_;
};
