// The event hub: the rules of subscribing and raising (on a local event, so no test
// leaves handlers behind in the static ones), then every event of the hub raised once
// through its raise method.
#include "core/EventManager.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "stack/StackObject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A subscriber with two operations that write "<label>.f" / "<label>.g" into a journal.
struct Listener {
    // The journal is held by reference, so it must outlive the listener; several listeners share
    // one to record the order in which they were called.
    Listener(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
    // Hook that F runs after writing its own entry, so a test can change, raise or throw in the
    // middle of a raise. Left empty it is skipped, and G never runs it.
    std::function<void()> during;
    void F(int value) {
        journal_.push_back(label_ + ".f" + std::to_string(value));
        if (during) {
            during();
        }
    }
    void G(int value) { journal_.push_back(label_ + ".g" + std::to_string(value)); }

private:
    Journal& journal_;
    std::string label_;
};

// The journal is declared before the listeners that refer to it, so it is built first and
// destroyed last. Each test gets a fresh fixture, with an empty journal and no subscriptions.
struct EventRules : testing::Test {
    Journal journal;
    Event<int> event;
    Listener a{journal, "a"};
    Listener b{journal, "b"};
    Listener c{journal, "c"};
};

TEST_F(EventRules, RaisingWithoutSubscribersDoesNothing) {
    event.Raise(1);
    // Removing a handler that was never added must change nothing; the count checked below would
    // expose a size that went below zero.
    event.Unsubscribe(&a, &Listener::F);
    event.Raise(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(event.Count(), 0u);
}

TEST_F(EventRules, HandlersRunInSubscriptionOrderWithTheSamePayload) {
    // Subscribed as b, a, c with F and G mixed, so an event that called its handlers by address,
    // by label or grouped by operation would fail.
    event.Subscribe(&b, &Listener::F);
    event.Subscribe(&a, &Listener::G);
    event.Subscribe(&c, &Listener::F);
    event.Raise(7);
    EXPECT_EQ(journal, (Journal{"b.f7", "a.g7", "c.f7"}));
}

TEST_F(EventRules, DuplicateSubscriptionsAreEachCalled) {
    event.Subscribe(&a, &Listener::F);
    event.Subscribe(&a, &Listener::F);
    event.Raise(1);
    EXPECT_EQ(journal, (Journal{"a.f1", "a.f1"}));

    journal.clear();
    // One call removes one of the two equal entries, so the next raise still reaches a once.
    event.Unsubscribe(&a, &Listener::F);
    event.Raise(2);
    EXPECT_EQ(journal, (Journal{"a.f2"}));
}

TEST_F(EventRules, UnsubscribeRemovesTheLastEqualHandlerOnly) {
    event.Subscribe(&a, &Listener::F);
    event.Subscribe(&b, &Listener::F);
    event.Subscribe(&a, &Listener::G);
    event.Subscribe(&a, &Listener::F);
    // Same operation of another target, another operation of the same target, and a
    // handler that is not subscribed are all different handlers.
    event.Unsubscribe(&c, &Listener::F);
    // The list is a.F, b.F, a.G, a.F. Dropping the last a.F gives a.f1, b.f1, a.g1; dropping the
    // first would give b.f1, a.g1, a.f1, and dropping both would leave no a.f1 at all.
    event.Unsubscribe(&a, &Listener::F);
    event.Raise(1);
    EXPECT_EQ(journal, (Journal{"a.f1", "b.f1", "a.g1"}));
}

TEST_F(EventRules, ChangesDuringARaiseApplyToTheNextRaise) {
    // a unsubscribes itself and c, and subscribes b, while the event is being raised.
    a.during = [&] {
        event.Unsubscribe(&a, &Listener::F);
        event.Unsubscribe(&c, &Listener::F);
        event.Subscribe(&b, &Listener::F);
    };
    event.Subscribe(&a, &Listener::F);
    event.Subscribe(&c, &Listener::F);
    event.Raise(1);
    // c still runs although a has just removed it, and b stays silent although a has just added
    // it: a raise calls the handlers that were subscribed when it began.
    EXPECT_EQ(journal, (Journal{"a.f1", "c.f1"}));

    journal.clear();
    event.Raise(2);
    // Only b is left, so a's hook does not run again and the list stays as it is.
    EXPECT_EQ(journal, (Journal{"b.f2"}));
}

TEST_F(EventRules, AnExceptionStopsTheRaiseAndReachesTheRaiser) {
    // F writes its entry before it calls the hook, so b.f1 is in the journal although b throws; c,
    // next in line, is never reached.
    b.during = [] { throw std::runtime_error("handler failed"); };
    event.Subscribe(&a, &Listener::F);
    event.Subscribe(&b, &Listener::F);
    event.Subscribe(&c, &Listener::F);
    EXPECT_THROW(event.Raise(1), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"a.f1", "b.f1"}));
    // A raise that ends in an exception leaves all three subscriptions in place.
    EXPECT_EQ(event.Count(), 3u);
}

TEST_F(EventRules, NestedRaisesCompleteBeforeTheOuterRaiseGoesOn) {
    Event<int> inner;
    // c listens to both events, so its two entries show the order: c.g2 from the inner raise comes
    // before c.f1 from the outer one.
    a.during = [&] { inner.Raise(2); };
    event.Subscribe(&a, &Listener::F);
    event.Subscribe(&c, &Listener::F);
    inner.Subscribe(&b, &Listener::G);
    inner.Subscribe(&c, &Listener::G);
    event.Raise(1);
    EXPECT_EQ(journal, (Journal{"a.f1", "b.g2", "c.g2", "c.f1"}));
}

// ---- every event of the hub ------------------------------------------------------------

// What a probe keeps of a payload: the address of a reference, the value of a value.
template <typename T>
using Seen = std::conditional_t<std::is_reference_v<T>, const void*, std::decay_t<T>>;

// T is given explicitly, as the event declares the argument, while A is deduced. For a reference
// the address is kept, so a later comparison proves that the very same object arrived, not an
// equal copy. The branch must be constexpr, because returning the object itself would not compile
// where Seen is a pointer.
template <typename T, typename A> Seen<T> Keep(A& arg) {
    if constexpr (std::is_reference_v<T>) {
        return static_cast<const void*>(&arg);
    } else {
        return arg;
    }
}

// One tuple is added per call, so the size of heard is the number of deliveries.
template <typename... Args> struct PayloadProbe {
    std::vector<std::tuple<Seen<Args>...>> heard;
    void On(Args... args) { heard.emplace_back(Keep<Args>(args)...); }
};

// Subscribes a probe, raises once through raise, and checks the probe got expected once.
template <typename... Args, typename Raise>
void ExpectDelivered(const char* name, Event<Args...>& event, Raise raise,
                     std::type_identity_t<std::tuple<Seen<Args>...>> expected) {
    // Args are deduced from the event alone: type_identity_t keeps expected out of the deduction,
    // and the tuple passed in is converted to the kept types.
    PayloadProbe<Args...> probe;
    // The hub's events are static and may already hold handlers, so the check at the end compares
    // with this count and not with zero.
    const std::size_t before = event.Count();
    event.Subscribe(&probe, &PayloadProbe<Args...>::On);
    raise();
    // Unsubscribed before the first ASSERT, which returns from this function on failure; otherwise
    // a static event would keep a pointer to the destroyed probe.
    event.Unsubscribe(&probe, &PayloadProbe<Args...>::On);
    ASSERT_EQ(probe.heard.size(), 1u) << name;
    EXPECT_TRUE(probe.heard.front() == expected) << name;
    EXPECT_EQ(event.Count(), before) << name;
}

TEST(EventManagerEvents, EachRaiseMethodDeliversItsPayloadToItsOwnEvent) {
    using qv::tarn::globalDefines::ObjHierarcy;
    using qv::tarn::globalDefines::StackObject;
    using EM = EventManager;

    cw::Random random(1);
    cw::World world(random);
    // Two separate nodes, so that a camera change delivering its two arguments in swapped order
    // would be noticed.
    cw::Node& lookAt = world.CreateNode("look at");
    cw::Node& follow = world.CreateNode("follow");
    StackObject cube;
    StackList list;
    const auto mats = std::make_shared<qv::tarn::globalDefines::MaterialList>();
    // Shop cells are only declared so far; the hub passes the reference on without
    // touching it, so any address stands for one.
    alignas(std::max_align_t) unsigned char cellStorage[64] = {};
    ShopCell& cell = *reinterpret_cast<ShopCell*>(cellStorage);
    // 1.5 and 0.25 are exact in binary floating point, so the checks below can compare them with
    // EXPECT_EQ.
    const SwipeInputData swipe{1.5f, SwipeInputType::LEFT_MOVE, 0.25f};
    const cw::Vec3 pos{1.0f, 2.0f, 3.0f};
    // Held as const void*, the type in which the probe keeps the address of a reference payload.
    const void* cubeAt = &cube;
    const void* listAt = &list;

    // Counts the events tried, not those that passed: a failed ASSERT inside ExpectDelivered
    // returns only from that helper, and the count still goes up.
    int raised = 0;
    auto expect = [&](const char* name, auto& event, auto raise, auto expected) {
        ExpectDelivered(name, event, raise, expected);
        ++raised;
    };
    expect(
        "onObjectStacked", EM::onObjectStacked, [&] { EM::ObjectStacked(cube); },
        std::tuple{cubeAt});
    expect(
        "onStackCorrupted", EM::onStackCorrupted, [&] { EM::StackCorrupted(cube); },
        std::tuple{cubeAt});
    expect(
        "onStackFrontCollision", EM::onStackFrontCollision, [&] { EM::StackFrontCollision(cube); },
        std::tuple{cubeAt});
    expect(
        "onObjectDeposited", EM::onObjectDeposited, [&] { EM::ObjectDeposited(cube); },
        std::tuple{cubeAt});
    expect(
        "onMergeFound", EM::onMergeFound, [] { EM::MergeFound(4); }, std::tuple{4});
    expect(
        "onDepositCalculation", EM::onDepositCalculation,
        [] { EM::CalculateDeposit(ObjHierarcy::OBJ_7); }, std::tuple{ObjHierarcy::OBJ_7});
    {
        // Checked field by field and not through expect, whose tuple comparison would need an
        // operator== for SwipeInputData. The count is therefore raised by hand, and a failed
        // ASSERT here ends the whole test.
        PayloadProbe<SwipeInputData> probe;
        EM::onSwipeMove.Subscribe(&probe, &PayloadProbe<SwipeInputData>::On);
        EM::SwipeMove(swipe);
        EM::onSwipeMove.Unsubscribe(&probe, &PayloadProbe<SwipeInputData>::On);
        ASSERT_EQ(probe.heard.size(), 1u);
        const SwipeInputData& got = std::get<0>(probe.heard.front());
        EXPECT_EQ(got.swipeX, 1.5f);
        EXPECT_EQ(got.swipeInputType, SwipeInputType::LEFT_MOVE);
        EXPECT_EQ(got.fingerDeltaPos, 0.25f);
        ++raised;
    }
    expect(
        "onPlayerSwiped", EM::onPlayerSwiped, [&] { EM::PlayerSwiped(lookAt); },
        std::tuple{static_cast<const void*>(&lookAt)});
    // An event without arguments is expected as an empty tuple: what is checked is that exactly
    // one call arrived.
    expect(
        "onStackSort", EM::onStackSort, [] { EM::SortStack(); }, std::tuple{});
    expect(
        "onStackSortCompleted", EM::onStackSortCompleted, [&] { EM::StackSortCompleted(list); },
        std::tuple{listAt});
    expect(
        "onStackMerge", EM::onStackMerge, [] { EM::MergeStack(); }, std::tuple{});
    expect(
        "onStackMergeCompleted", EM::onStackMergeCompleted, [&] { EM::StackMergeCompleted(list); },
        std::tuple{listAt});
    // Mixes both kinds of payload: the cube is compared by address, the index by value.
    expect(
        "onInsert", EM::onInsert, [&] { EM::InsertToStack(cube, 3); }, std::tuple{cubeAt, 3});
    // The position travels by value, so its contents are compared; three different components
    // would expose a mixed-up order.
    expect(
        "onProgressMoveState", EM::onProgressMoveState, [&] { EM::ProgressMoveState(pos); },
        std::tuple{pos});
    expect(
        "onReactBack", EM::onReactBack, [] { EM::ReactBack(); }, std::tuple{});
    expect(
        "onShopItemPurchased", EM::onShopItemPurchased, [&] { EM::ShopItemPurchased(cell); },
        std::tuple{static_cast<const void*>(&cell)});
    expect(
        "onShopHoldItemSelected", EM::onShopHoldItemSelected,
        [&] { EM::ShopHoldItemSelected(cell); }, std::tuple{static_cast<const void*>(&cell)});
    // The address is that of the shared_ptr itself, not of the list it owns, so a raise that
    // passed on a copy of the pointer would fail.
    expect(
        "onUserMaterialsLoad", EM::onUserMaterialsLoad, [&] { EM::UserMaterialLoad(mats); },
        std::tuple{static_cast<const void*>(&mats)});
    // The three level events that carry a number get different ones, 7, 9 and 3, so their payloads
    // cannot be mistaken for each other.
    expect(
        "onLevelStarted", EM::onLevelStarted, [] { EM::LevelStarted(7); }, std::tuple{7});
    expect(
        "onLevelCompleted", EM::onLevelCompleted, [] { EM::LevelCompleted(9); }, std::tuple{9});
    expect(
        "onLevelEnded", EM::onLevelEnded, [] { EM::LevelEnded(3); }, std::tuple{3});
    expect(
        "onLevelEndEntrance", EM::onLevelEndEntrance, [] { EM::LevelEndEntrance(); }, std::tuple{});
    expect(
        "onLevelFailed", EM::onLevelFailed, [] { EM::LevelFailed(); }, std::tuple{});
    expect(
        "onPlayerLadder", EM::onPlayerLadder, [] { EM::PlayerOnLadder(); }, std::tuple{});
    expect(
        "onCameraTargetChanged", EM::onCameraTargetChanged,
        [&] { EM::ChangeCameraTarget(lookAt, follow); },
        std::tuple{static_cast<const void*>(&lookAt), static_cast<const void*>(&follow)});
    // 24 calls of expect plus the swipe block. The number is kept by hand: an event added to the
    // hub needs its own call here and a higher count, since nothing in this test finds new events.
    EXPECT_EQ(raised, 25);

    // The settings events have no raise methods: the settings screen raises them directly.
    expect(
        "onSoundToggle", SettingsEvents::onSoundToggle,
        [] { SettingsEvents::onSoundToggle.Raise(true); }, std::tuple{true});
    expect(
        "onMusicToggle", SettingsEvents::onMusicToggle,
        [] { SettingsEvents::onMusicToggle.Raise(false); }, std::tuple{false});
    expect(
        "onHapticToggle", SettingsEvents::onHapticToggle,
        [] { SettingsEvents::onHapticToggle.Raise(true); }, std::tuple{true});
    // The same counter runs on, so this is the 25 above plus the three settings events.
    EXPECT_EQ(raised, 28);
}

} // namespace
