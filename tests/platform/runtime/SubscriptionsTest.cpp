// Scoped subscriptions: handlers run in the order they were added, beside other
// subscribers of the same event, and all of them go at deactivation or destruction.
#include "platform/runtime/Subscriptions.h"
#include "core/Event.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

using Journal = std::vector<std::string>;

// Writes "<label>.<op><value>" into a journal; F may run an action after writing.
struct Listener {
    Listener(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
    std::function<void()> during;
    void F(int value) {
        journal_.push_back(label_ + ".f" + std::to_string(value));
        if (during) {
            during();
        }
    }
    void G(int value) { journal_.push_back(label_ + ".g" + std::to_string(value)); }
    // An overload of another event's type: Add must pick the one the event takes.
    void G(const std::string& text) { journal_.push_back(label_ + ".g" + text); }

private:
    Journal& journal_;
    std::string label_;
};

struct SubscriptionsTest : testing::Test {
    Journal journal;
    Event<int> event;
    Event<const std::string&> other;
    Listener a{journal, "a"};
    Listener b{journal, "b"};
};

TEST_F(SubscriptionsTest, HandlersRunInTheOrderAddedAmongOtherSubscribers) {
    cw::Subscriptions subscriptions;
    event.Subscribe(&b, &Listener::F);
    subscriptions.Add(event, &a, &Listener::G);
    subscriptions.Add(event, &a, &Listener::F);
    event.Subscribe(&b, &Listener::G);
    subscriptions.Add(other, &a, &Listener::G);
    event.Raise(1);
    other.Raise("x");
    EXPECT_THAT(journal, ElementsAre("b.f1", "a.g1", "a.f1", "b.g1", "a.gx"));
    EXPECT_EQ(subscriptions.Count(), 3u);

    // Clearing removes only its own subscriptions; the others keep their order.
    journal.clear();
    subscriptions.Clear();
    event.Raise(2);
    other.Raise("y");
    EXPECT_THAT(journal, ElementsAre("b.f2", "b.g2"));
    EXPECT_EQ(subscriptions.Count(), 0u);
    EXPECT_EQ(event.CountOf(&a), 0u);
    EXPECT_EQ(other.Count(), 0u);
}

TEST_F(SubscriptionsTest, AHandlerAddedTwiceRunsTwiceAndClearingRemovesBoth) {
    cw::Subscriptions subscriptions;
    subscriptions.Add(event, &a, &Listener::F);
    // Someone else holds the same handler: clearing must leave exactly one of the three.
    event.Subscribe(&a, &Listener::F);
    subscriptions.Add(event, &a, &Listener::F);
    event.Raise(1);
    EXPECT_THAT(journal, ElementsAre("a.f1", "a.f1", "a.f1"));
    subscriptions.Clear();
    EXPECT_EQ(event.Count(), 1u);
}

TEST_F(SubscriptionsTest, EndOfScopeAndMoveKeepEachSubscriptionOnce) {
    {
        cw::Subscriptions scoped;
        scoped.Add(event, &a, &Listener::F);
        cw::Subscriptions moved(std::move(scoped));
        EXPECT_EQ(scoped.Count(), 0u);
        cw::Subscriptions assigned;
        assigned.Add(event, &b, &Listener::F);
        // Assignment drops what the target held before taking over.
        assigned = std::move(moved);
        EXPECT_EQ(event.CountOf(&b), 0u);
        EXPECT_EQ(assigned.Count(), 1u);
        event.Raise(1);
    }
    event.Raise(2);
    EXPECT_THAT(journal, ElementsAre("a.f1"));
    EXPECT_EQ(event.Count(), 0u);
}

TEST_F(SubscriptionsTest, AHandlerThatClearsDuringARaiseStopsAtTheNextRaise) {
    cw::Subscriptions subscriptions;
    subscriptions.Add(event, &a, &Listener::F);
    subscriptions.Add(event, &b, &Listener::F);
    a.during = [&] { subscriptions.Clear(); };
    // The raise in progress keeps the list it began with (the event's own rule).
    event.Raise(1);
    event.Raise(2);
    EXPECT_THAT(journal, ElementsAre("a.f1", "b.f1"));
    EXPECT_EQ(event.Count(), 0u);
}

// A component in the way the game's components use it: subscribe on activation, clear on
// deactivation.
struct Subscriber : cw::Component {
    Subscriber(Event<int>& event, Listener& listener) : event_(event), listener_(listener) {}
    void OnActivate() override { subscriptions_.Add(event_, &listener_, &Listener::F); }
    void OnDeactivate() override { subscriptions_.Clear(); }

private:
    Event<int>& event_;
    Listener& listener_;
    cw::Subscriptions subscriptions_;
};

TEST_F(SubscriptionsTest, AComponentSubscribesOnEachActivationAndLeavesNoneBehind) {
    cw::Random random{3};
    cw::World world{random};
    constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;
    cw::Node& node = world.CreateNode("subscriber");
    node.AddComponent<Subscriber>(event, a);
    world.Frame(kFrame);
    event.Raise(1);

    node.SetActive(false);
    world.Frame(kFrame);
    event.Raise(2);
    EXPECT_EQ(event.Count(), 0u);

    // Activated again: subscribed again, once.
    node.SetActive(true);
    world.Frame(kFrame);
    event.Raise(3);
    EXPECT_EQ(event.Count(), 1u);

    node.Destroy();
    world.Frame(kFrame);
    event.Raise(4);
    EXPECT_THAT(journal, ElementsAre("a.f1", "a.f3"));
    EXPECT_EQ(event.Count(), 0u);
}

} // namespace
