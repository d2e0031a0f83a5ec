// The value ledger of the computer player's runs: a level whose books balance, and one
// level per kind of lost or made-up value, each caught at the level end with the level,
// the seed and the difference named.
#include "movement/ValueLedger.h"

#include "stack/StackFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace stacktest;
using testing::HasSubstr;
using testing::IsEmpty;
using Ints = std::vector<int>;

constexpr std::uint64_t kSeed = 77;

// The stack machinery of StackFixture.h with a ledger that hears the events before the
// stack manager (as it does in the game, where it is made before the first game scene) and
// a calculator that adds up what the deposits bank.
struct LedgerTest : StackTest {
    std::int64_t calculator = 0;
    cw::Node& ledgerNode = world.CreateNode("ledger");
    ValueLedger& ledger = ledgerNode.AddComponent<ValueLedger>(
        ValueLedger::Sources{[this] { return &manager.objectSpecsCollected; },
                             [this] { return calculator; }, [] { return nullptr; }},
        kSeed);

    LedgerTest() {
        // The manager subscribes again, now after the ledger.
        managerNode.SetActive(false);
        managerNode.SetActive(true);
        EventManager::onDepositCalculation.Subscribe(this, &LedgerTest::Bank);
    }
    ~LedgerTest() override {
        EventManager::onDepositCalculation.Unsubscribe(this, &LedgerTest::Bank);
    }
    void Bank(ObjHierarcy rank) { calculator += CubeValue(rank); }

    // The display cube of a slot, deposited.
    void Deposit(int slot) { EventManager::ObjectDeposited(Display(slot)); }
    // A cut at a slot; the visible stack spills copies of what it took (all of it when
    // spillAll, else none), and the copies are picked up again.
    void Cut(int slot, bool spillAll = true) {
        const Ints values = StackValues();
        const Ints lost(values.begin() + slot, values.end());
        EventManager::StackCorrupted(Display(slot));
        if (!spillAll) {
            return;
        }
        for (int value : lost) {
            StackObject& copy = Loose(value);
            ledger.OnCubeSpilled(copy);
            copy.isStacked = true;
            EventManager::ObjectStacked(copy);
        }
    }
};

TEST_F(LedgerTest, ALevelWhoseValueIsAllBankedBalances) {
    EventManager::LevelStarted(3);
    Stack({2, 4, 4, 16, 8});
    auto& list = manager.objectSpecsCollected;
    ASSERT_NE(manager.Merge(*list[2], *list[1], 1, 0, ObjHierarcy::OBJ_1), nullptr); // 2 8 16 8
    EventManager::StackFrontCollision(Display(3));                                   // 2 8 16
    Deposit(2);                                                                      // 2 8
    Cut(1);                                                                          // 2 8
    EventManager::ProgressMoveState({});
    Deposit(0);
    Deposit(0);
    EventManager::LevelEnded(5);

    EXPECT_THAT(ledger.Findings(), IsEmpty());
    EXPECT_EQ(ledger.LevelsChecked(), 1u);
    const ValueLedger::Books& b = ledger.Current();
    EXPECT_EQ(b.level, 3);
    EXPECT_EQ(b.stacked, 2 + 4 + 4 + 16 + 8 + 8);
    EXPECT_EQ(b.merged, 8);
    EXPECT_EQ(b.lostAtFront, 8);
    EXPECT_EQ(b.deposited, 16);
    EXPECT_EQ(b.cut, 8);
    EXPECT_EQ(b.spilled, 8);
    EXPECT_EQ(b.pickedAgain, 8);
    EXPECT_EQ(b.banked, 2 + 8);
}

struct Fault {
    const char* name;
    // Plays a level of the stack 2, 8 whose books balance but for the fault.
    std::function<void(LedgerTest&)> play;
    const char* finding;
};

class LedgerFaultTest : public LedgerTest, public testing::WithParamInterface<Fault> {};

TEST_P(LedgerFaultTest, IsFoundAtTheLevelEndWithTheLevelTheSeedAndTheDifference) {
    EventManager::LevelStarted(9);
    Stack({2, 8});
    GetParam().play(*this);
    EventManager::LevelEnded(1);

    ASSERT_EQ(ledger.Findings().size(), 1u);
    EXPECT_THAT(ledger.Findings()[0], HasSubstr("level 9 (seed 77)"));
    EXPECT_THAT(ledger.Findings()[0], HasSubstr(GetParam().finding));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LedgerFaultTest,
    testing::Values(
        Fault{"ACubeLeftInTheStack",
              [](LedgerTest& level) {
                  EventManager::ProgressMoveState({});
                  level.Deposit(1);
              },
              "1 cubes worth 2 still in the stack"},
        // What item 1 of the calculator did: the value of one entry banked, another removed.
        Fault{"ADepositBankingOneEntryAndRemovingAnother",
              [](LedgerTest& level) {
                  EventManager::ProgressMoveState({});
                  EventManager::CalculateDeposit(ObjHierarcy::OBJ_0);
                  level.manager.objectSpecsCollected.erase(
                      level.manager.objectSpecsCollected.begin() + 1);
                  level.Deposit(0);
                  level.Deposit(0);
              },
              "the stack holds 0 where its books leave 6 (difference -6)"},
        Fault{"ACubeGoneWithoutAnEvent",
              [](LedgerTest& level) {
                  level.manager.objectSpecsCollected.pop_back();
                  level.Deposit(0);
              },
              "the stack holds 0 where its books leave 8 (difference -8)"},
        Fault{"ACalculatorThatMissesADeposit",
              [](LedgerTest& level) {
                  EventManager::ProgressMoveState({});
                  level.Deposit(1);
                  level.Deposit(0);
                  level.calculator -= 8;
              },
              "the calculator shows 2 where the deposits banked 10 (difference -8)"},
        Fault{"ACutThatSpillsNothing",
              [](LedgerTest& level) {
                  level.Cut(1, false);
                  level.Deposit(0);
              },
              "cuts took 8 off the stack and spilled 0 (difference -8)"}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
