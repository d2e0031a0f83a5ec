// The stack list's rules as the contact rules drive them through the event hub: joining,
// sorting and the timed merge passes, cuts, front losses, deposits and their mends.
#include "StackFixture.h"
#include "movement/PlayerAnimationController.h"
#include "platform/animation/Animator.h"

#include <gmock/gmock.h>

using cw::HapticPattern;
using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::StackObject;
using stacktest::StackTest;
using testing::IsEmpty;

namespace {

using Ints = std::vector<int>;
using Patterns = std::vector<HapticPattern>;

// Joining appends at the end of the list, which is the front end, so 32 lands behind 8 and 2
// although it outranks both. The list keeps pointing at the joined cube while that cube's node is
// already switched off and parked. The handler has to set isStacked again or leave it set, because
// going back to the pool must not clear it.
TEST_F(StackTest, AJoiningCubeGoesToTheFrontEndAndItsNodeBackToThePool) {
    Stack({8, 2});
    StackObject& cube = Loose(32);
    cube.isStacked = true;
    EventManager::ObjectStacked(cube);

    EXPECT_EQ(StackValues(), (Ints{8, 2, 32})); // not re-sorted
    EXPECT_TRUE(manager.objectSpecsCollected.back().Is(&cube));
    EXPECT_EQ(manager.GetInstantStackCount(), 3);
    EXPECT_EQ(cube.GetObjIndex(), 2);
    EXPECT_TRUE(cube.isStacked);
    EXPECT_FALSE(cube.GetNode().ActiveSelf());
    EXPECT_EQ(cube.GetNode().Position(), cw::Vec3(ObjectPooler::kParkingSpot));
    // A join announces the list through onStackSortCompleted as well, so three joins give three
    // notices although SortStack was never called.
    ASSERT_EQ(heard.sortCompleted.size(), 3u);
    EXPECT_EQ(heard.sortCompleted.back().values, (Ints{8, 2, 32}));
    EXPECT_EQ(Played(), Patterns(3, HapticPattern::Selection));
}

// Disabling the manager's node has to drop its handlers and enabling it has to add each one back
// exactly once. A handler added twice would make one contact change the list twice.
TEST_F(StackTest, HandlersAreSubscribedExactlyWhileTheManagerIsActive) {
    const auto subscriptions = [this] {
        // CountOf(&manager) counts only this manager's handlers, so other subscribers of the same
        // events do not disturb the total. The sum is 6 when each of the six events has one.
        return EventManager::onObjectStacked.CountOf(&manager) +
               EventManager::onStackCorrupted.CountOf(&manager) +
               EventManager::onStackFrontCollision.CountOf(&manager) +
               EventManager::onStackSort.CountOf(&manager) +
               EventManager::onObjectDeposited.CountOf(&manager) +
               EventManager::onInsert.CountOf(&manager);
    };
    EXPECT_EQ(subscriptions(), 6u);
    managerNode.SetActive(false);
    EXPECT_EQ(subscriptions(), 0u);
    // The cube is announced while no handler of the manager is subscribed, so the event passes it
    // by and the list stays empty.
    Stack({4});
    EXPECT_THAT(StackValues(), IsEmpty());
    managerNode.SetActive(true);
    EXPECT_EQ(subscriptions(), 6u);
}

class ShortSortTest : public StackTest, public testing::WithParamInterface<Ints> {};

// A list of fewer than two entries has nothing to order or merge, so the sort must return before
// it logs, plays, announces or schedules anything.
TEST_P(ShortSortTest, SortingNoneOrOneCubeHasNoEffectAtAll) {
    Stack(GetParam());
    ForgetSetUp();
    cw::LogCapture log;
    EventManager::SortStack();
    // Two seconds reach past both pass times, 0.5 s and 1.5 s, so the missing merge log shows that
    // no pass was scheduled, not merely that none is due yet.
    Run(2.0);
    EXPECT_EQ(StackValues(), GetParam());
    EXPECT_EQ(log.Count("sort"), 0);
    EXPECT_EQ(log.Count("merge"), 0);
    EXPECT_THAT(Played(), IsEmpty());
    EXPECT_THAT(heard.sortCompleted, IsEmpty());
    EXPECT_THAT(heard.mergeCompleted, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortSortTest, testing::Values(Ints{}, Ints{4}));

// Equal ranks are told apart by cube identity. The 8s stood at 1 and 3 and the 4s at 2 and 4, so
// the sorted order in old positions is 1, 3, 2, 4, 0.
TEST_F(StackTest, SortOrdersByRankHighestFirstKeepingEqualRanksInOrderAndSchedulesTwoPasses) {
    Stack({2, 8, 4, 8, 4});
    // This must be a copy: the sort rearranges the manager's own list, and the old order is needed
    // afterwards to look the cubes up.
    const StackList before = manager.objectSpecsCollected;
    ForgetSetUp();
    cw::LogCapture log;

    EventManager::SortStack();
    EXPECT_EQ(StackValues(), (Ints{8, 8, 4, 4, 2}));
    const StackList& after = manager.objectSpecsCollected;
    EXPECT_TRUE(after[0].Is(before[1].Get()));
    EXPECT_TRUE(after[1].Is(before[3].Get()));
    EXPECT_TRUE(after[2].Is(before[2].Get()));
    EXPECT_TRUE(after[3].Is(before[4].Get()));
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Sorting also renumbers the cubes, so each one's own index matches its place in the list
        // again.
        EXPECT_EQ(after[i]->GetObjIndex(), static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "sort"), 1);
    EXPECT_EQ(Played(), Patterns{HapticPattern::Success});
    ASSERT_EQ(heard.sortCompleted.size(), 1u);
    EXPECT_EQ(heard.sortCompleted[0].values, (Ints{8, 8, 4, 4, 2}));

    // The passes start 0.5 s and 1.5 s after the sort.
    Run(0.49);
    // At frames of 0.01 s, 49 frames bring the time to 0.49 s and the next frame starts the first
    // pass. The same one-frame margin is used around 1.5 s for the second.
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "merge"), 0);
    Run(0.01);
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "merge"), 1);
    Run(0.99);
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "merge"), 1);
    Run(0.01);
    // The log is written once per pass, however many merges that pass makes, so it counts passes
    // and not merges.
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "merge"), 2);
}

// A short list can come out in the right order even from a sort that does not preserve ties, so
// thirty entries with ten of each rank make a stronger check than the five-cube case.
TEST_F(StackTest, ALongStackKeepsEqualRanksInTheirPreviousOrder) {
    Ints values;
    for (int i = 0; i < 30; ++i) {
        values.push_back(Ints{2, 8, 4}[static_cast<std::size_t>(i % 3)]);
    }
    Stack(values);
    const StackList before = manager.objectSpecsCollected;
    EventManager::SortStack();
    const StackList& after = manager.objectSpecsCollected;
    ASSERT_EQ(after.size(), 30u);
    // The 8s were at 1, 4, 7 ..., the 4s at 2, 5, 8 ... and the 2s at 0, 3, 6 ...
    const std::size_t firstOf[] = {1, 2, 0};
    for (std::size_t i = 0; i < after.size(); ++i) {
        // i / 10 picks the rank group and i % 10 the place within it. For i = 23 the group is the
        // 2s and the place is 3, so the cube must be the one from old position 0 + 3 * 3 = 9.
        EXPECT_TRUE(after[i].Is(before[firstOf[i / 10] + 3 * (i % 10)].Get())) << "entry " << i;
    }
}

// One stack and what two passes should make of it. The last value in a list is the front end,
// where a pass begins. The length of merged is also the expected number of merges, of found
// notices and of soft impacts.
struct MergeCase {
    const char* name;
    Ints stacked;               // avatar first, before the sort
    Ints pickedAfterSort;       // joining the front before the first pass
    Ints afterFirstPass;        // 1 s after the sort
    Ints afterSecondPass;       // 3 s after the sort
    std::vector<double> merged; // seconds after the sort of each onStackMergeCompleted
};

// GoogleTest finds this overload by the type's namespace and prints the case name in failure
// messages. It has to stay beside MergeCase for that lookup to work.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class MergePassTest : public StackTest, public testing::WithParamInterface<MergeCase> {};

// The sort is taken as time zero and everything after it is compared with the case: the list
// between and after the passes, the notices, the haptics in order, and finally the cubes' own
// indexes and marks.
TEST_P(MergePassTest, MergesEqualNeighboursFromTheFrontAfterTheExactWaits) {
    const MergeCase& c = GetParam();
    Stack(c.stacked);
    ForgetSetUp();
    cw::LogCapture log;
    // The fixture has already run a frame to fill the pool, so game time is not zero here and the
    // waits must be measured as differences.
    const double sortedAt = Now();
    EventManager::SortStack();
    // These cubes arrive behind the finished sort and before the first pass, so they sit unsorted
    // at the front end when that pass begins.
    Stack(c.pickedAfterSort);

    // One second lies after the last merge expected of the first pass (0.60 s) and before the
    // second pass at 1.5 s, so the list seen here is the work of the first pass alone.
    Run(1.0);
    EXPECT_EQ(StackValues(), c.afterFirstPass);
    Run(2.0);
    EXPECT_EQ(StackValues(), c.afterSecondPass);

    std::vector<double> merged;
    for (const auto& notice : heard.mergeCompleted) {
        merged.push_back(notice.time - sortedAt);
    }
    // The sizes must agree before the loop indexes both vectors, hence an assertion that stops the
    // test.
    ASSERT_EQ(merged.size(), c.merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i) {
        // The tolerance only absorbs floating point rounding. A notice one frame early or late is
        // off by 0.01 s and fails.
        EXPECT_NEAR(merged[i], c.merged[i], 1e-9) << "merge " << i;
    }
    EXPECT_EQ(heard.mergeFound.size(), c.merged.size());
    // Both passes run and log even when they find no pair, as in the case that expects no merges.
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "merge"), 2);

    Patterns expected{HapticPattern::Success};
    // Order matters in this list: the sort's Success, then one Selection per late joiner, then one
    // SoftImpact per merge. The joiners come first because they are stacked before any frame has
    // run.
    expected.insert(expected.end(), c.pickedAfterSort.size(), HapticPattern::Selection);
    expected.insert(expected.end(), c.merged.size(), HapticPattern::SoftImpact);
    EXPECT_EQ(Played(), expected);
    // The soft impact of each merge comes after its wait, with its notice.
    std::vector<double> impacts;
    for (const auto& event : Recorded()) {
        if (event.pattern == HapticPattern::SoftImpact) {
            // The stamp comes from the clock the fixture hands to the haptics, which reads the
            // same game time as the notices.
            impacts.push_back(event.stamp->time - sortedAt);
        }
    }
    ASSERT_EQ(impacts.size(), c.merged.size());
    for (std::size_t i = 0; i < impacts.size(); ++i) {
        EXPECT_NEAR(impacts[i], c.merged[i], 1e-9) << "impact " << i;
    }

    const StackList& list = manager.objectSpecsCollected;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // After merges the remaining cubes are numbered by place without gaps, and cubes supplied
        // by the pool carry the stacked mark like joined ones.
        EXPECT_EQ(list[i]->GetObjIndex(), static_cast<std::int32_t>(i));
        EXPECT_TRUE(list[i]->isStacked);
    }
}

// The expected times fit a wait of 0.04 s plus 0.01 s per index of the pair. For {4, 2, 2} the 2s
// at index 1 finish at 0.50 + 0.05 = 0.55, and the new 4 then pairs at index 0 and finishes at
// 0.59. In {8, 8, 8, 8} the pass has moved on past the finished 16, so the two 16s wait for the
// second pass: 1.5 + 0.04 = 1.54. A 2048 pair at the front ends both passes, which leaves the 2s
// behind it unmerged.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergePassTest,
    testing::Values(
        MergeCase{"OnlyTheTwoEightsMerge", {2, 8, 4, 8}, {}, {16, 4, 2}, {16, 4, 2}, {0.54}},
        MergeCase{"MergesChainInOnePass", {4, 2, 2}, {}, {8}, {8}, {0.55, 0.59}},
        MergeCase{"TheSecondPassMergesWhatTheFirstLeft",
                  {8, 8, 8, 8},
                  {},
                  {16, 16},
                  {32},
                  {0.56, 0.60, 1.54}},
        MergeCase{"TopRankPairsNeverMerge",
                  {2048, 2048, 4, 4},
                  {},
                  {2048, 2048, 8},
                  {2048, 2048, 8},
                  {0.56}},
        MergeCase{"APassEndsAtATopRankPair",
                  {2, 2},
                  {2048, 2048},
                  {2, 2, 2048, 2048},
                  {2, 2, 2048, 2048},
                  {}},
        MergeCase{"ACubeJoiningAfterTheSortMergesWithItsEqualNeighbour",
                  {8, 4},
                  {4},
                  {16},
                  {16},
                  {0.55, 0.59}}),
    [](const auto& param) { return std::string(param.param.name); });

// The list is changed and onMergeFound sent in the frame the pass starts, at 0.5 s. Only the
// completion notice and the haptic wait.
TEST_F(StackTest, TheMergedCubeComesFromThePoolActiveAndMarkedAndTheTwoGoBack) {
    Stack({2, 2});
    // The copied list is the only way left to reach the two old cubes once the merge has taken
    // them out.
    const StackList before = manager.objectSpecsCollected;
    EventManager::SortStack();
    Run(0.5);
    ASSERT_EQ(StackValues(), (Ints{4}));
    EXPECT_EQ(heard.mergeFound, (std::vector<std::int32_t>{0}));
    StackObject& merged = *manager.objectSpecsCollected[0];
    // A merged cube stays active, unlike a joined one, whose node is switched off as it enters the
    // list.
    EXPECT_TRUE(merged.GetNode().ActiveSelf());
    EXPECT_TRUE(merged.createdAfterMerge);
    EXPECT_TRUE(merged.isStacked);
    for (const auto& gone : before) {
        // Both the mark and the active state must be cleared, otherwise the pool would go on
        // treating the two cubes as in use.
        EXPECT_FALSE(gone->isStacked);
        EXPECT_FALSE(gone->GetNode().ActiveSelf());
    }
}

class MergeWithoutCubeTest : public StackTest, public testing::WithParamInterface<bool> {};

// Two 2s need a cube of rank OBJ_1 to become a 4. With none free, the merge must be given up
// before either 2 is touched, or the stack would lose value.
TEST_P(MergeWithoutCubeTest, AMergeThePoolCannotSupplyLeavesBothCubesUnlessThePoolMayGrow) {
    const bool mayGrow = GetParam();
    // Every free cube of the next rank is out on the platform.
    while (cw::Node* cube = pool.GetPooledObject(ObjHierarcy::OBJ_1)) {
        // Activating the cube is what takes it out of the free ones. Without it the pool would
        // offer the same cube again and the loop would not end.
        cube->SetActive(true);
    }
    pool.itemsToPool[0].shouldExpand = mayGrow;
    Stack({2, 2});
    ForgetSetUp();
    cw::LogCapture log;
    EventManager::SortStack();
    // The run stops before the second pass at 1.5 s, so the log counts below belong to the first
    // pass alone.
    Run(1.0);

    if (mayGrow) {
        EXPECT_EQ(StackValues(), (Ints{4}));
        EXPECT_EQ(log.Count(cw::LogLevel::Info, "expand"), 1);
        EXPECT_EQ(heard.mergeCompleted.size(), 1u);
    } else {
        EXPECT_EQ(StackValues(), (Ints{2, 2}));
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "merge at 0 skipped"), 1);
        EXPECT_THAT(heard.mergeFound, IsEmpty());
        EXPECT_THAT(heard.mergeCompleted, IsEmpty());
        EXPECT_EQ(Played(), Patterns{HapticPattern::Success});
        for (const auto& entry : manager.objectSpecsCollected) {
            // Cubes that stay in the list must keep their mark, since an unmarked one could be
            // handed out by the pool while still stacked.
            EXPECT_TRUE(entry->isStacked);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeWithoutCubeTest, testing::Bool());

// The first merge, at index 2, turns four 2s into {2, 2, 4}, and the pass would go on at index 1
// after its wait. The cut leaves one entry meanwhile, so the pass has to check the size again
// instead of trusting the index it held.
TEST_F(StackTest, APassWhoseIndexFellOffTheShrunkListAfterItsWaitEnds) {
    Stack({2, 2, 2, 2});
    EventManager::SortStack();
    Run(0.5); // the first merge is made; its wait (0.06 s) is running
    ASSERT_EQ(StackValues(), (Ints{2, 2, 4}));
    EventManager::StackCorrupted(Display(1));
    ASSERT_EQ(StackValues(), (Ints{2}));

    Run(2.5);
    EXPECT_EQ(StackValues(), (Ints{2}));
    EXPECT_EQ(heard.mergeFound.size(), 1u);
    // The merge was already made when the cut came, so its completion is still announced once. No
    // second merge follows, and the later pass finds only a single cube.
    EXPECT_EQ(heard.mergeCompleted.size(), 1u);
}

// An entry can outlive its cube, so sorting and merging must test it before reading a rank. The
// empty entry is kept in the list, shown here as 0, and goes behind the real ranks.
TEST_F(StackTest, EntriesWhoseCubesAreGoneAreSortedLastAndNeverMerged) {
    Stack({4, 2, 2});
    manager.objectSpecsCollected[0]->GetNode().Destroy();
    // One frame has to pass before the destroyed cube's entry reads as empty.
    Run(0.01);
    ASSERT_EQ(StackValues(), (Ints{0, 2, 2}));
    EventManager::SortStack();
    EXPECT_EQ(StackValues(), (Ints{2, 2, 0}));
    Run(2.0);
    EXPECT_EQ(StackValues(), (Ints{4, 0}));
}

// left holds the entries that survive, and its size is also the first index whose cube must lose
// its stacked mark. avatarRuns is true only for the cut that empties the stack.
struct CutCase {
    int slot;
    Ints left;
    bool avatarRuns;
    bool warned;
};

// Members are built in the order they are declared, so the avatar node exists before its
// components and the animator before the controller.
class CutTest : public StackTest, public testing::WithParamInterface<CutCase> {
protected:
    cw::Node& avatar = world.CreateNode("avatar");
    cw::Animator& animator = avatar.AddComponent<cw::Animator>(
        std::vector<std::string>{"Push", "Run", "ReactBack", "Climb", "Dance", "Jump"});
    PlayerAnimationController& animation = avatar.AddComponent<PlayerAnimationController>();
};

TEST_P(CutTest, CutsFromTheHitSlotOnAndAnnouncesTheListATenthOfASecondLater) {
    const CutCase& c = GetParam();
    // The controller must be connected before the cubes join, because the joins are what set Push.
    manager.playerAnimation = &animation;
    Stack({2, 4, 8, 16, 32, 64, 128});
    ASSERT_TRUE(animator.GetBool("Push"));
    ForgetSetUp();
    cw::LogCapture log;

    const StackList before = manager.objectSpecsCollected;
    const double cutAt = Now();
    EventManager::StackCorrupted(Display(c.slot));
    EXPECT_EQ(StackValues(), c.left);
    // The entries cut off are no longer stacked, so the pool can hand their cubes out.
    for (std::size_t i = 0; i < before.size(); ++i) {
        // For slot 3 the entries 0 to 2 keep their mark and 3 to 6 lose it. For a slot past the
        // end left holds all seven entries, so none may lose it.
        EXPECT_EQ(before[i]->isStacked, i < c.left.size()) << "entry " << i;
    }
    // The haptic plays for every case, including slots past the end where nothing is cut.
    EXPECT_EQ(Played(), Patterns{HapticPattern::Warning});
    EXPECT_EQ(animator.GetBool("Run"), c.avatarRuns);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "beyond"), c.warned ? 1 : 0);

    Run(0.09);
    EXPECT_THAT(heard.sortCompleted, IsEmpty());
    Run(0.01);
    // The delayed notice also comes when the slot was past the end, and then carries the unchanged
    // list.
    ASSERT_EQ(heard.sortCompleted.size(), 1u);
    EXPECT_NEAR(heard.sortCompleted[0].time - cutAt, 0.1, 1e-9);
    EXPECT_EQ(heard.sortCompleted[0].values, c.left);
}

// Seven cubes fill slots 0 to 6. Slot 6 removes just the front entry, and 7 is the first slot past
// the end.
INSTANTIATE_TEST_SUITE_P(Cases, CutTest,
                         testing::Values(CutCase{0, {}, true, false},
                                         CutCase{3, {2, 4, 8}, false, false},
                                         CutCase{6, {2, 4, 8, 16, 32, 64}, false, false},
                                         CutCase{7, {2, 4, 8, 16, 32, 64, 128}, false, true},
                                         CutCase{12, {2, 4, 8, 16, 32, 64, 128}, false, true}),
                         [](const auto& param) {
                             return "Slot" + std::to_string(param.param.slot);
                         });

// The notice must read the list when it fires and not keep a copy from the cut. The cut leaves
// {2}, the 16 joins during the 0.1 s wait, and the notice reports {2, 16}. The first of the two
// notices is the join's own.
TEST_F(StackTest, TheNoticeAfterACutCarriesTheListAsItIsThen) {
    Stack({2, 4, 8});
    EventManager::StackCorrupted(Display(1));
    ForgetSetUp();
    Stack({16});
    Run(0.1);
    ASSERT_EQ(heard.sortCompleted.size(), 2u);
    EXPECT_EQ(heard.sortCompleted[1].values, (Ints{2, 16}));
}

// Unlike a cut, a front loss is announced at once, with no frame run in between, and the display
// cube is blanked directly by the handler.
TEST_F(StackTest, AFrontFaceTakesTheFrontEntryAndBlanksItsDisplayCube) {
    Stack({2, 4, 8});
    ForgetSetUp();
    StackObject& front = Display(2);
    EventManager::StackFrontCollision(front);

    EXPECT_EQ(StackValues(), (Ints{2, 4}));
    EXPECT_EQ(front.ObjectHierarcy(), ObjHierarcy::LENGTH);
    EXPECT_EQ(Played(), Patterns{HapticPattern::Warning});
    ASSERT_EQ(heard.sortCompleted.size(), 1u);
    EXPECT_EQ(heard.sortCompleted[0].values, (Ints{2, 4}));
}

class FrontFaceMissTest : public StackTest, public testing::WithParamInterface<int> {};

// Slots 0 and 1 show entries that are not the front one, and slots 3 and 8 show no entry at all.
// Both kinds must be refused before the list or the display cube is changed.
TEST_P(FrontFaceMissTest, AFrontFaceMetByACubeNotShowingTheFrontEntryChangesNothing) {
    Stack({2, 4, 8});
    ForgetSetUp();
    StackObject& cube = Display(GetParam());
    const ObjHierarcy shown = cube.ObjectHierarcy();
    cw::LogCapture log;
    EventManager::StackFrontCollision(cube);

    // The text is compared with what the manager logs, so a change to that message has to be made
    // here too.
    EXPECT_EQ(log.Count(cw::LogLevel::Warning, "Obstacle Front collision da mantık hatası !"), 1);
    EXPECT_EQ(StackValues(), (Ints{2, 4, 8}));
    EXPECT_EQ(cube.ObjectHierarcy(), shown);
    EXPECT_THAT(Played(), IsEmpty());
    EXPECT_THAT(heard.sortCompleted, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Slots, FrontFaceMissTest, testing::Values(0, 1, 3, 8));

TEST_F(StackTest, ADepositBanksAndRemovesExactlyTheEntryItsDisplayCubeShows) {
    Stack({2, 4, 8});
    // Both cubes are fetched before the deposit, since their places in the list shift once the
    // entry is gone.
    StackObject& banked = *manager.objectSpecsCollected[1];
    StackObject& kept = *manager.objectSpecsCollected[2];
    ForgetSetUp();
    StackObject& display = Display(1);
    EventManager::ObjectDeposited(display);

    EXPECT_EQ(heard.deposits, (std::vector<ObjHierarcy>{ObjHierarcy::OBJ_1}));
    EXPECT_EQ(StackValues(), (Ints{2, 8}));
    EXPECT_FALSE(banked.isStacked);
    EXPECT_FALSE(banked.GetNode().ActiveSelf());
    EXPECT_EQ(display.ObjectHierarcy(), ObjHierarcy::LENGTH);
    // The kept cube now sits at position 1 but still reports 2, so after a deposit a cube's own
    // index cannot be used to find its place in the list.
    EXPECT_EQ(kept.GetObjIndex(), 2); // the remaining entries are not renumbered
    ASSERT_EQ(heard.sortCompleted.size(), 1u);
    EXPECT_EQ(heard.sortCompleted[0].values, (Ints{2, 8}));
    EXPECT_EQ(Played(), Patterns{HapticPattern::RigidImpact});
}

// Display cubes that enter a deposit zone together (the level-end flight lands them in
// one physics step) deposit in whatever order their contacts come: each banks the entry
// it shows, although every deposit moves the entries ahead of it down the list.
class DepositOrderTest : public StackTest, public testing::WithParamInterface<Ints> {};

// The entry must be found through what the display cube shows and not through its slot. In the
// order 1, 3, 0, 4, 2 the first deposit leaves {2, 8, 16, 32}, so slot 3 has to bank the 16 now at
// index 2, where the slot number would give 32.
TEST_P(DepositOrderTest, EveryDisplayCubeBanksItsOwnEntryExactlyOnce) {
    const Ints values{2, 4, 8, 16, 32};
    Stack(values);
    std::vector<StackObject*> display;
    for (int slot = 0; slot < static_cast<int>(values.size()); ++slot) {
        // All display cubes are made before the first deposit, so each one is tied to the entry
        // its slot had in the full stack.
        display.push_back(&Display(slot));
    }
    ForgetSetUp();
    cw::LogCapture log;

    Ints banked;
    for (int slot : GetParam()) {
        // The value is read before the deposit because the deposit blanks the display cube.
        const int shown = CubeValue(display[static_cast<std::size_t>(slot)]->ObjectHierarcy());
        EventManager::ObjectDeposited(*display[static_cast<std::size_t>(slot)]);
        ASSERT_FALSE(heard.deposits.empty());
        banked.push_back(CubeValue(heard.deposits.back()));
        EXPECT_EQ(banked.back(), shown) << "slot " << slot;
    }

    EXPECT_EQ(heard.deposits.size(), values.size());
    Ints expected;
    for (int slot : GetParam()) {
        expected.push_back(values[static_cast<std::size_t>(slot)]);
    }
    EXPECT_EQ(banked, expected);
    EXPECT_THAT(StackValues(), IsEmpty());
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "deposit"), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, DepositOrderTest,
                         testing::Values(Ints{4, 3, 2, 1, 0}, Ints{0, 1, 2, 3, 4},
                                         Ints{1, 3, 0, 4, 2}));

// Both display cubes are made before the cut: one shows the 8 that the cut removes, the other sits
// on an empty slot. Neither has an entry left in the list, so their deposits are ignored without a
// warning, notice or haptic.
TEST_F(StackTest, ACubeWhoseEntryHasLeftTheStackBanksNothing) {
    Stack({2, 4, 8});
    StackObject& cut = Display(2);
    StackObject& blank = Display(3);
    EventManager::StackCorrupted(Display(2)); // entry 2 is cut; the slots are not redrawn yet
    ForgetSetUp();
    cw::LogCapture log;

    EventManager::ObjectDeposited(cut);
    EventManager::ObjectDeposited(blank);

    EXPECT_EQ(StackValues(), (Ints{2, 4}));
    EXPECT_EQ(cut.ObjectHierarcy(), ObjHierarcy::OBJ_2); // left for the re-lay to blank
    EXPECT_THAT(heard.deposits, IsEmpty());
    EXPECT_THAT(heard.sortCompleted, IsEmpty());
    EXPECT_THAT(Played(), IsEmpty());
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "deposit"), 0);
}

// An insert is silent, so whoever raises it cannot count on a list notice to follow.
TEST_F(StackTest, InsertPutsTheCubeAtTheIndexWithoutANoticeAndRefusesIndexesOutside) {
    Stack({2, 8});
    ForgetSetUp();
    StackObject& cube = Loose(4);
    EventManager::InsertToStack(cube, 1);
    EXPECT_EQ(StackValues(), (Ints{2, 4, 8}));
    EXPECT_THAT(heard.sortCompleted, IsEmpty());

    cw::LogCapture log;
    // The list has three entries, so 4 lies beyond even the place after the last one, and -1 lies
    // before the first.
    EventManager::InsertToStack(cube, 4);
    EventManager::InsertToStack(cube, -1);
    EXPECT_EQ(StackValues(), (Ints{2, 4, 8}));
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "nothing inserted"), 2);
}

TEST_F(StackTest, ADestroyedManagerRunsNoneOfItsPendingNoticesOrPasses) {
    Stack({2, 2, 4});
    EventManager::SortStack();
    EventManager::StackCorrupted(Display(2));
    ForgetSetUp();
    cw::LogCapture log;
    managerNode.Destroy();
    // The checks from here on read only the recorder and the log, because the manager reference is
    // no longer usable once its node is destroyed.
    Run(2.0);
    EXPECT_THAT(heard.sortCompleted, IsEmpty());
    EXPECT_THAT(heard.mergeCompleted, IsEmpty());
    EXPECT_EQ(log.Count("merge"), 0);
}

} // namespace
