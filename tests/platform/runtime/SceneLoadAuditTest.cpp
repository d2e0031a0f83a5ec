// The scene-load audit: the three points at which the world calls a load observer, then a
// fixture level that leaves one thing behind (a tween, a delayed call, a routine, an event
// handler) and the audit naming it, and the same level cleaned up, which it passes.
#include "platform/runtime/SceneLoadAudit.h"
#include "core/Event.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

// ---- the points of a load ------------------------------------------------------------------

// Writes what it sees at each point: the roots of the outgoing scene, whether they still
// exist, and whether the new scene and its scene-loaded handler are there yet.
struct Recorder final : cw::SceneLoadObserver {
    cw::World& world;
    std::vector<std::string>& journal;
    cw::WeakRef<cw::Node> oldRoot;
    Recorder(cw::World& w, std::vector<std::string>& j) : world(w), journal(j) {}
    void BeforeUnload(cw::Scene& outgoing) override {
        oldRoot = outgoing.Root(0);
        journal.push_back("before " + outgoing.Name() + (oldRoot ? " with root" : ""));
    }
    void AfterUnload() override {
        journal.push_back(std::string("unloaded ") + (oldRoot ? "root alive" : "root gone"));
    }
    void AfterLoad(cw::Scene& loaded) override {
        journal.push_back("loaded " + loaded.Name() + (loaded.RootCount() ? " with root" : ""));
    }
};

TEST(SceneLoadObserver, IsCalledBeforeTheTeardownAfterItAndAfterTheSceneLoadedHandlers) {
    cw::Random random(1);
    cw::World world(random);
    std::vector<std::string> journal;
    for (const char* name : {"A", "B"}) {
        world.RegisterScene(
            {name[0] == 'A' ? 0 : 1, name, [](cw::Scene& scene) { scene.CreateNode("root"); }});
    }
    world.AddSceneLoaded(
        [&](cw::Scene& s, cw::LoadMode) { journal.push_back("handler " + s.Name()); });
    world.LoadSceneAsync("A");
    world.Frame(kFrame);
    Recorder recorder(world, journal);
    world.AddSceneLoadObserver(recorder);
    world.LoadSceneAsync("B");
    world.Frame(kFrame);
    world.RemoveSceneLoadObserver(recorder);
    world.LoadSceneAsync("A");
    world.Frame(kFrame);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"handler A", "before A with root", "unloaded root gone",
                                        "handler B", "loaded B with root", "handler A"}));
}

// ---- a fixture level ------------------------------------------------------------------------

// What the level's component leaves behind when its scene is unloaded.
enum class Leak {
    None,
    MoveTween,                // a long move of its own node, never killed
    TweenFromDeactivate,      // a value tween started while the scene is torn down
    DelayedCall,              // a delayed call that would call into the dead level
    RoutineFromDestroy,       // a routine started on itself from OnDestroy
    HandlerKept,              // a hub subscription never removed
    HandlerFromDeactivate,    // a hub subscription made again while the scene is torn down
    PersistentSubscribeAgain, // a persistent object made to subscribe once more per level
};

// The hub of the fixture: one event, listed by the census below.
struct Hub {
    Event<int> onTest;
};

std::vector<cw::HandlerRecord> Census(const Hub& hub) {
    std::vector<cw::HandlerRecord> out;
    hub.onTest.ForEachHandler([&](const void* target, const std::type_info& type) {
        out.push_back({"onTest", target, cw::ClassName(type)});
    });
    return out;
}

// Lives for the whole run: its tween, routine and subscription span every load.
class Keeper final : public cw::Component {
public:
    void On(int) {}
    cw::Routine Forever() {
        for (;;) {
            co_await cw::WaitSeconds{1.0f};
        }
    }
};

class Leaker final : public cw::Component {
public:
    Leaker(Hub& hub, Keeper& keeper, Leak leak) : hub_(hub), keeper_(keeper), leak_(leak) {}
    void On(int) {}
    void OnActivate() override {
        hub_.onTest.Subscribe(this, &Leaker::On);
        if (leak_ == Leak::PersistentSubscribeAgain) {
            hub_.onTest.Subscribe(&keeper_, &Keeper::On);
        }
    }
    void OnStart() override {
        cw::TweenManager& tweens = GetWorld().Tweens();
        // The level's own short work, which ends with the level: never a leak.
        tweens.Move(GetNode(), {1.0f, 0.0f, 0.0f}, 0.01f);
        StartRoutine(Blink());
        if (leak_ == Leak::MoveTween) {
            tweens.Move(GetNode(), {9.0f, 0.0f, 0.0f}, 60.0f);
        }
        if (leak_ == Leak::DelayedCall) {
            tweens.DelayedCall(60.0f, [this] { On(0); });
        }
    }
    void OnDeactivate() override {
        if (leak_ != Leak::HandlerKept) {
            hub_.onTest.Unsubscribe(this, &Leaker::On);
        }
        if (leak_ == Leak::HandlerFromDeactivate) {
            hub_.onTest.Subscribe(this, &Leaker::On);
        }
        if (leak_ == Leak::TweenFromDeactivate) {
            GetWorld().Tweens().To([] { return 0.0f; }, [](float) {}, 1.0f, 60.0f);
        }
    }
    void OnDestroy() override {
        if (leak_ == Leak::RoutineFromDestroy) {
            // Past the component's own guard, straight to the scheduler: the routines of a
            // component are stopped before OnDestroy, so this one outlives it.
            const cw::Time& time = GetWorld().GetTime();
            GetWorld().Routines().Start(*this, Blink(), time.NowTicks(), time.FrameCount());
        }
    }
    cw::Routine Blink() {
        for (;;) {
            co_await cw::WaitSeconds{0.5f};
        }
    }

private:
    Hub& hub_;
    Keeper& keeper_;
    Leak leak_;
};

struct AuditCase {
    const char* name;
    Leak leak;
    // A fragment of the one finding expected, or nullptr for none.
    const char* finding;
};

void PrintTo(const AuditCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneLoadAuditTest : public testing::TestWithParam<AuditCase> {
protected:
    // Before the world, so that the components' hooks can still reach it at teardown.
    Hub hub;
    cw::Random random{1};
    cw::World world{random};
    cw::Node& persistentNode = world.PersistentScene().CreateNode("keeper");
    Keeper& keeper = persistentNode.AddComponent<Keeper>();
    cw::SceneLoadAudit& audit =
        world.PersistentScene().CreateNode("audit").AddComponent<cw::SceneLoadAudit>(
            [this] { return Census(hub); });

    void SetUp() override {
        const Leak leak = GetParam().leak;
        world.RegisterScene({0, "Level", [this, leak](cw::Scene& scene) {
                                 scene.CreateNode("thing").AddComponent<Leaker>(hub, keeper, leak);
                             }});
    }
    void LoadLevelAndPlay() {
        world.LoadSceneAsync("Level");
        for (int i = 0; i < 10; ++i) {
            world.Frame(kFrame);
        }
    }
};

TEST_P(SceneLoadAuditTest, NamesWhatTheUnloadedLevelLeftAliveAndNothingElse) {
    const cw::LogCapture log;
    // Work of the persistent scene that spans every load: never a leak.
    world.Tweens().Move(persistentNode, {0.0f, 5.0f, 0.0f}, 600.0f);
    keeper.StartRoutine(keeper.Forever());
    hub.onTest.Subscribe(&keeper, &Keeper::On);

    // The first load sets the hub's counts; the second is where a leak shows.
    LoadLevelAndPlay();
    LoadLevelAndPlay();
    EXPECT_EQ(audit.LoadsAudited(), 2u);
    const std::vector<std::string>& findings = audit.Findings();
    if (GetParam().finding == nullptr) {
        EXPECT_TRUE(findings.empty()) << findings.front();
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "leak"), 0);
    } else {
        ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? "none" : findings.back());
        EXPECT_NE(findings[0].find(GetParam().finding), std::string::npos) << findings[0];
        EXPECT_NE(findings[0].find("load 2 ('Level' after 'Level')"), std::string::npos)
            << findings[0];
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, GetParam().finding), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Leaks, SceneLoadAuditTest,
    testing::Values(
        AuditCase{"CleanLevel", Leak::None, nullptr},
        AuditCase{"MoveTween", Leak::MoveTween,
                  "Move on a destroyed node, started before the load, is still live"},
        AuditCase{"TweenFromDeactivate", Leak::TweenFromDeactivate,
                  " To, started before the load, is still live"},
        AuditCase{"DelayedCall", Leak::DelayedCall,
                  "DelayedCall, started before the load, is still live"},
        AuditCase{
            "RoutineFromDestroy", Leak::RoutineFromDestroy,
            "of a (anonymous namespace)::Leaker that is no component of the persistent scene"},
        AuditCase{
            "HandlerKept", Leak::HandlerKept,
            "onTest still holds a handler of a destroyed (anonymous namespace)::Leaker of 'Level'"},
        AuditCase{"HandlerFromDeactivate", Leak::HandlerFromDeactivate,
                  "onTest still holds a handler of a destroyed (anonymous namespace)::Leaker of "
                  "'Level'"},
        AuditCase{"PersistentSubscribeAgain", Leak::PersistentSubscribeAgain,
                  "onTest holds 3 handler(s) of (anonymous namespace)::Keeper that are not the new "
                  "scene's, 2 after "
                  "the first load of 'Level'"}),
    [](const testing::TestParamInfo<AuditCase>& param) { return std::string(param.param.name); });

// A scene-loaded handler that kills the old level's tweens (as the game manager does) runs
// before the audit looks: what it killed did not survive the load. Without it, the level's
// move and delayed call are found.
class SceneLoadAuditKillTest : public testing::TestWithParam<bool> {};

TEST_P(SceneLoadAuditKillTest, LooksAfterTheSceneLoadedHandlers) {
    const bool kill = GetParam();
    cw::Random random(1);
    cw::World world(random);
    auto& audit = world.PersistentScene().CreateNode("audit").AddComponent<cw::SceneLoadAudit>();
    world.RegisterScene({0, "Level", [](cw::Scene& scene) {
                             cw::Node& node = scene.CreateNode("thing");
                             node.GetWorld().Tweens().Move(node, {1.0f, 0.0f, 0.0f}, 60.0f);
                             node.GetWorld().Tweens().DelayedCall(60.0f, [] {});
                         }});
    // Kills only what was started before the scene was built, like a kill at the load.
    world.AddSceneLoaded([&](cw::Scene&, cw::LoadMode) {
        if (kill) {
            world.Tweens().KillAll();
        }
    });
    for (int load = 0; load < 2; ++load) {
        world.LoadSceneAsync("Level");
        world.Frame(kFrame);
    }
    if (kill) {
        EXPECT_TRUE(audit.Findings().empty()) << audit.Findings().front();
    } else {
        ASSERT_EQ(audit.Findings().size(), 2u);
        EXPECT_NE(audit.Findings()[0].find("Move on a destroyed node"), std::string::npos);
        EXPECT_NE(audit.Findings()[1].find("DelayedCall"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(KillAtLoad, SceneLoadAuditKillTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Killed" : "NotKilled");
                         });

TEST(SceneLoadAudit, OffThePersistentSceneItSaysSoAndOnceDestroyedItIsNoLongerCalled) {
    const cw::LogCapture log;
    cw::Random random(1);
    cw::World world(random);
    world.RegisterScene({0, "Level", [](cw::Scene& scene) { scene.CreateNode("thing"); }});
    world.LoadSceneAsync("Level");
    world.Frame(kFrame);
    world.CreateNode("audit").AddComponent<cw::SceneLoadAudit>();
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "is not in the persistent scene"), 1);

    cw::Node& node = world.PersistentScene().CreateNode("persistent audit");
    node.AddComponent<cw::SceneLoadAudit>();
    world.LoadSceneAsync("Level");
    world.Frame(kFrame);
    node.Destroy();
    world.Frame(kFrame);
    // A load after the destruction (a call into the destroyed audit would be caught by
    // the sanitizer build).
    world.LoadSceneAsync("Level");
    world.Frame(kFrame);
    EXPECT_EQ(world.PersistentScene().FindRoot("persistent audit"), nullptr);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "leak"), 0);
}

} // namespace
