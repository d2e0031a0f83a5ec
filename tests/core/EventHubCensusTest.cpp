// The census of the event hub that the scene-load audit reads: every event listed under its
// own name with the class of each handler, then a level that forgets to unsubscribe from
// the hub, caught at the next load, and the same level unsubscribing, which passes.
#include "core/EventHubCensus.h"
#include "core/EventManager.h"
#include "platform/runtime/SceneLoadAudit.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

template <typename... Args> struct Probe {
    void On(Args...) {}
};

// Subscribes a probe to event, and checks that the census lists it once, under name.
template <typename... Args> void ExpectListedOnce(const char* name, Event<Args...>& event) {
    Probe<Args...> probe;
    event.Subscribe(&probe, &Probe<Args...>::On);
    std::vector<std::string> listedAs;
    std::string type;
    for (const cw::HandlerRecord& record : EventHubCensus()) {
        if (record.target == &probe) {
            listedAs.push_back(record.event);
            type = record.targetType;
        }
    }
    event.Unsubscribe(&probe, &Probe<Args...>::On);
    EXPECT_EQ(listedAs, std::vector<std::string>{name});
    EXPECT_NE(type.find("Probe<"), std::string::npos) << name << ": " << type;
}

TEST(EventHubCensus, ListsEveryEventOfTheHubUnderItsOwnName) {
    std::set<std::string> names;
    std::set<const void*> events;
    const auto check = [&](const char* name, auto& event) {
        ExpectListedOnce(name, event);
        names.insert(name);
        events.insert(&event);
    };
    EventManager::ForEachEvent(check);
    SettingsEvents::ForEachEvent(check);
    // The 25 events of EventManager and the 3 of SettingsEvents, each once.
    EXPECT_EQ(names.size(), 28u);
    EXPECT_EQ(events.size(), 28u);
}

// A component of the level that subscribes to the hub when it becomes active and, unless it
// leaks, unsubscribes when it stops being active.
class LevelListener final : public cw::Component {
public:
    explicit LevelListener(bool leak) : leak_(leak) {}
    static inline std::vector<LevelListener*> subscribed;
    void OnActivate() override {
        EventManager::onLevelStarted.Subscribe(this, &LevelListener::OnLevelStarted);
        subscribed.push_back(this);
    }
    void OnDeactivate() override {
        if (!leak_) {
            EventManager::onLevelStarted.Unsubscribe(this, &LevelListener::OnLevelStarted);
        }
    }
    void OnLevelStarted(std::int32_t) {}

private:
    bool leak_;
};

class EventHubAuditTest : public testing::TestWithParam<bool> {
protected:
    void TearDown() override {
        // The hub is static: no handler of this fixture may stay in it.
        for (LevelListener* listener : LevelListener::subscribed) {
            EventManager::onLevelStarted.Unsubscribe(listener, &LevelListener::OnLevelStarted);
        }
        LevelListener::subscribed.clear();
    }
};

TEST_P(EventHubAuditTest, AHubHandlerOfTheUnloadedLevelIsALeak) {
    const bool leak = GetParam();
    std::vector<std::string> findings;
    {
        cw::Random random(1);
        cw::World world(random);
        auto& audit = world.PersistentScene().CreateNode("audit").AddComponent<cw::SceneLoadAudit>(
            EventHubCensus);
        world.RegisterScene({0, "Level", [leak](cw::Scene& scene) {
                                 scene.CreateNode("listener").AddComponent<LevelListener>(leak);
                             }});
        for (int load = 0; load < 2; ++load) {
            world.LoadSceneAsync("Level");
            world.Frame(cw::kTicksPerSecond / 30);
        }
        findings = audit.Findings();
    }
    if (!leak) {
        EXPECT_TRUE(findings.empty()) << findings.front();
        return;
    }
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].find("load 2 ('Level' after 'Level'): onLevelStarted still holds a "
                               "handler of a destroyed (anonymous namespace)::LevelListener "
                               "of 'Level'"),
              std::string::npos)
        << findings[0];
}

INSTANTIATE_TEST_SUITE_P(Unsubscribe, EventHubAuditTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Forgotten" : "OnDeactivate");
                         });

} // namespace
