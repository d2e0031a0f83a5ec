// The road from boot to the next level, driven frame by frame through a small scene set:
// a boot scene with the AppManager, scene 1 with the GameManager, and a "GameScene" with
// a level generator (and its first cube) and a stack manager. Scene 3 holds the same
// components under another name.
#include "core/GameManager.h"
#include "core/AppManager.h"
#include "core/EventManager.h"
#include "core/Model.h"
#include "level/LevelGenerator.h"
#include "platform/runtime/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/store/Store.h"
#include "platform/tween/TweenManager.h"
#include "scenes/templates/CubeTemplate.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::StackObject;

// Two of these frames (about 67 ms) pass the 50 ms placement delay and one (33 ms) does not, so at
// this default length a level is placed in the frame after its scene load.
constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;
// A second AppManager and a second GameManager both log this text. The duplicate test counts exact
// matches and expects two, so a change of wording in either class has to be made here as well.
constexpr const char* kSingletonError =
    "GameManager sınıfı singleton olduğundan başka bir instance oluşturamazsınız !";

// An owned copy of one analytics event, so that a test can read it after Write has returned and
// compare whole lists of them.
struct Recorded {
    std::string sdk;
    std::string event;
    // Empty when the event carried no name, so a nameless event and one with an empty name compare
    // equal.
    std::string name;
    std::optional<int> level;
    std::optional<float> value;
    // Compares all five fields, the float exactly. The expected values are whole numbers such as
    // 310.0f, which a float holds without rounding.
    bool operator==(const Recorded&) const = default;
};

// The analytics object owns the sink, but the vector belongs to the fixture, which has to declare
// it first so that it is destroyed after the sink.
class RecordingSink final : public cw::AnalyticsSink {
public:
    explicit RecordingSink(std::vector<Recorded>& out) : out_(out) {}
    void Write(const cw::AnalyticsEvent& e) override {
        out_.push_back(
            {std::string(e.sdk), std::string(e.event), e.name.value_or(""), e.level, e.value});
    }

private:
    std::vector<Recorded>& out_;
};

// Collects the payloads of an integer event while it lives.
struct Heard {
    // The subscription is tied to this object's address, hence the deleted copies: a copy would
    // not be subscribed, yet its destructor would unsubscribe.
    explicit Heard(Event<std::int32_t>& event) : event_(event) {
        event_.Subscribe(this, &Heard::On);
    }
    // The EventManager events outlive a test's local objects; without this a later raise would
    // call into a destroyed listener.
    ~Heard() { event_.Unsubscribe(this, &Heard::On); }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;
    void On(std::int32_t value) { values.push_back(value); }
    std::vector<std::int32_t> values;

private:
    Event<std::int32_t>& event_;
};

// Record i has platform length 100 + i and no gates, so the placed platform tells which
// record, and so which level, was built.
std::vector<LevelStruct> TestTable() {
    std::vector<LevelStruct> table(LevelGenerator::kTableSize);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Level 1 gives 101, level 2 gives 102 and level 7 gives 107. A generator that has placed
        // nothing reports 0, which no record uses.
        table[i].PlatformLength = 100 + static_cast<std::int32_t>(i);
    }
    return table;
}

// Scenes 2 and 3 share this builder, so they differ in name and index but not in content. The
// first cube is set while the scene is built because the GameManager is expected to hold it by the
// end of the load frame.
void BuildLevelScene(cw::Scene& scene) {
    cw::Node& generatorNode = scene.CreateNode("level generator");
    cw::Node& cube =
        generatorNode.GetWorld().Instantiate(cubeway::scenes::templates::CubeTemplate::Make());
    auto& generator = generatorNode.AddComponent<LevelGenerator>();
    generator.levelStructs = TestTable();
    generator.firstCube = cube.GetComponent<StackObject>();
    scene.CreateNode("stack manager").AddComponent<StackManager>();
}

// Runs the program on a store, a random source and an analytics recorder that outlast it. Those
// members stand before the world on purpose: the world gets plain pointers and references to them,
// and members are destroyed in reverse order.
struct GameFlow : testing::Test {
    std::vector<Recorded> events;
    // Kept across StartProgram calls, which is what makes a second call a restart and not a new
    // player. A Model also flushes to it on destruction, so it has to outlive the world.
    cw::Store store{std::filesystem::path(cw::Store::kInMemory)};
    cw::Analytics analytics{std::make_unique<RecordingSink>(events)};
    cw::Random random{1};
    std::unique_ptr<cw::World> world;
    std::vector<std::string> loaded;
    std::int64_t lastLoadFrame = 0;

    GameFlow() { StartProgram(); }

    // A new run of the program on the same store (the first one, or a restart).
    void StartProgram() {
        // Destroys the old run before the new world is built. The assignment below alone would
        // construct the new world first and let the two overlap, with the managers' static
        // instances still pointing into the old one.
        world.reset();
        world = std::make_unique<cw::World>(random);
        cw::Services services;
        services.store = &store;
        services.analytics = &analytics;
        // Has to come before the first scene load, since the GameManager builds its model on the
        // store as soon as it is created.
        world->SetServices(services);
        // Loading scene 0 starts the chain the tests rely on: the boot scene leads to scene 1, and
        // that one to scene 2, one load per frame.
        world->RegisterScene({0, "Boot", [](cw::Scene& scene) {
                                  scene.CreateNode("app manager").AddComponent<AppManager>();
                              }});
        world->RegisterScene({1, "Main", [](cw::Scene& scene) {
                                  scene.CreateNode("game manager").AddComponent<GameManager>();
                              }});
        world->RegisterScene({2, "GameScene", BuildLevelScene});
        world->RegisterScene({3, "Other", BuildLevelScene});
        world->AddSceneLoaded([this](cw::Scene& scene, cw::LoadMode) {
            loaded.push_back(scene.Name());
            lastLoadFrame = world->GetTime().FrameCount();
        });
        // Scene names from an earlier run go, because UntilGameSceneLoads and the boot test read
        // this list.
        loaded.clear();
    }

    // Valid from the frame in which scene 1 has loaded, the second one after a boot; before that
    // the instance is empty and this would dereference null.
    GameManager& Gm() const { return *GameManager::instance.Get(); }
    // Must not be called in a run without a store, where the manager has no model.
    Model& TheModel() const { return *Gm().model; }
    // Follows the manager's current link. A reload brings a new generator, so a reference taken
    // before GoNextLevel must not be used after the load.
    LevelGenerator& Generator() const { return *Gm().levelGenerator.Get(); }
    void Frames(int n, cw::Ticks duration = kFrame) {
        for (int i = 0; i < n; ++i) {
            world->Frame(duration);
        }
    }
    // Frames until the game scene has loaded; returns the number of frames taken.
    int UntilGameSceneLoads(cw::Ticks duration = kFrame) {
        // After the first level the list already holds the name, so a reload is recognised by the
        // count going up (from 1 to 2, say) and not by the name being present.
        const auto before = std::count(loaded.begin(), loaded.end(), "GameScene");
        for (int n = 1; n <= 10; ++n) {
            world->Frame(duration);
            if (std::count(loaded.begin(), loaded.end(), "GameScene") > before) {
                return n;
            }
        }
        // Records a failure without leaving the test, so the caller goes on with -1. The limit of
        // ten frames keeps a broken boot from looping forever.
        ADD_FAILURE() << "the game scene did not load";
        return -1;
    }
    // Frames until the level is placed; returns the number of frames taken.
    int UntilPlaced(cw::Ticks duration = kFrame) {
        // The flag is read after a frame has run, so the result is at least 1. If the flag is
        // still set from an earlier level this returns 1 at once; GoNextLevel clears it, which
        // makes the wait meaningful after a reload.
        for (int n = 1; n <= 100; ++n) {
            world->Frame(duration);
            if (Gm().hasGameStarted) {
                return n;
            }
        }
        ADD_FAILURE() << "the level was not placed";
        return -1;
    }
    // Brings the program to a placed level: three frames for the scene loads, then, at the default
    // frame length, one more for the placement.
    void BootAndPlace() {
        world->LoadSceneAsync(0);
        UntilGameSceneLoads();
        UntilPlaced();
    }
};

TEST_F(GameFlow, BootSetsUpTheManagersSceneBySceneAndLoadsTheGameScene) {
    // Differs from the 30 expected further down, so that value can only come from the boot
    // sequence and not from a default.
    world->GetTime().SetTargetFrameRate(60);
    world->LoadSceneAsync(0);

    world->Frame(kFrame);
    ASSERT_TRUE(AppManager::instance);
    // The persistent scene survives scene loads; a manager left in the boot scene would be gone
    // after the next frame.
    EXPECT_EQ(&AppManager::instance->GetNode().GetScene(), &world->PersistentScene());
    const cw::TweenSettings& tween = world->Tweens().Settings();
    EXPECT_TRUE(tween.recycle);
    EXPECT_TRUE(tween.safeMode);
    EXPECT_EQ(tween.logLevel, cw::TweenLogLevel::Verbose);
    EXPECT_EQ(tween.tweenCapacity, 7812u);
    EXPECT_EQ(tween.sequenceCapacity, 50u);
    // Frame one brings the AppManager alone, which shows that the scenes load in separate frames.
    EXPECT_FALSE(GameManager::instance);

    world->Frame(kFrame);
    ASSERT_TRUE(GameManager::instance);
    EXPECT_EQ(&Gm().GetNode().GetScene(), &world->PersistentScene());
    EXPECT_EQ(world->GetTime().TargetFrameRate(), 30);
    ASSERT_TRUE(Gm().model);
    // The store began empty, so this 1 was written by the model during its construction.
    EXPECT_EQ(store.GetInt("level"), 1);
    EXPECT_EQ(events, (std::vector<Recorded>{{"game", "initialize", "", {}, {}}}));
    // Scene 1 is not the game scene: no placement was scheduled and the tween settings
    // were left alone.
    EXPECT_EQ(world->Tweens().LiveDelayedCallCount(), 0u);
    EXPECT_EQ(world->Tweens().Settings().logLevel, cw::TweenLogLevel::Verbose);
    EXPECT_FALSE(Gm().hasGameStarted);

    world->Frame(kFrame);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Boot", "Main", "GameScene"}));
    // The game scene's load initialised the tween library again with the defaults.
    EXPECT_EQ(world->Tweens().Settings().logLevel, cw::TweenLogLevel::Default);
    EXPECT_EQ(world->Tweens().LiveDelayedCallCount(), 1u);
    ASSERT_TRUE(Gm().levelGenerator);
    // The manager has to take the cube from the generator of the scene just loaded, and the next
    // check makes sure the two are not equal merely by both being empty.
    EXPECT_TRUE(Gm().firstCube.Is(Generator().firstCube.Get()));
    EXPECT_TRUE(Gm().firstCube);
    // The stack manager registers before its first frame.
    EXPECT_TRUE(Gm().stackManager);

    UntilPlaced();
    EXPECT_EQ(Generator().PlatformLength, 101); // level 1's record
}

TEST_F(GameFlow, ASecondManagerLogsTheSingletonErrorAndStaysInert) {
    BootAndPlace();
    AppManager* app = AppManager::instance.Get();
    GameManager* gm = GameManager::instance.Get();
    // Taken after the game scene reset the log level to Default. A second AppManager that ran its
    // setup would turn it back to Verbose, and the comparison below would show it.
    const cw::TweenSettings before = world->Tweens().Settings();

    cw::LogCapture log;
    auto& secondApp = world->CreateNode("second app manager").AddComponent<AppManager>();
    auto& secondGm = world->CreateNode("second game manager").AddComponent<GameManager>();
    EXPECT_EQ(log.Count(cw::LogLevel::Error, kSingletonError), 2);
    // With two matches above and two records in total, the duplicates logged nothing else.
    EXPECT_EQ(log.Records().size(), 2u);
    EXPECT_TRUE(AppManager::instance.Is(app));
    EXPECT_TRUE(GameManager::instance.Is(gm));
    // A duplicate AppManager that carried on with the boot would have requested another scene
    // load.
    EXPECT_FALSE(world->IsSceneLoadPending());
    // The duplicates must not be moved to the persistent scene, or they would survive the reload
    // below.
    EXPECT_NE(&secondApp.GetNode().GetScene(), &world->PersistentScene());
    EXPECT_NE(&secondGm.GetNode().GetScene(), &world->PersistentScene());
    EXPECT_FALSE(secondGm.model);
    EXPECT_EQ(world->Tweens().Settings().logLevel, before.logLevel);

    // The duplicates go with the game scene; the first manager still places the next level.
    Gm().GoNextLevel();
    UntilGameSceneLoads();
    UntilPlaced();
    EXPECT_EQ(Generator().PlatformLength, 102);
    EXPECT_EQ(log.Count(cw::LogLevel::Error, kSingletonError), 2);
}

// The placement is a delayed call of 0.05 s of unscaled time started at the load, so it
// counts the frames from the load frame on until they add up to 0.05 s.
TEST_F(GameFlow, TheLevelIsPlacedWhenTheFramesSinceTheLoadReachFiftyMilliseconds) {
    struct Case {
        cw::Ticks frame;
        int framesCountingTheLoadFrame;
    };
    // The frames needed are the smallest number that adds up to 50 ms: 5 x 10 ms is exactly
    // enough, 2 x 33.3 ms passes it where one falls short, and a single 50 ms frame suffices.
    const std::vector<Case> cases = {{cw::kTicksPerSecond / 100, 5},
                                     {cw::kTicksPerSecond / 30, 2},
                                     {cw::kTicksPerSecond / 20, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // A fresh run for each frame length. The store is kept, but nothing here advances the
        // level, so the expected platform stays at 101.
        StartProgram();
        world->LoadSceneAsync(0);
        UntilGameSceneLoads(c.frame);
        // The load frame has already run and counts. With 50 ms frames the level is placed within
        // it, so the loop body is skipped and n stays 1.
        int n = 1;
        while (!Gm().hasGameStarted && n < 20) {
            EXPECT_EQ(Generator().PlatformLength, 0) << "placed before the flag was set";
            world->Frame(c.frame);
            ++n;
        }
        EXPECT_EQ(n, c.framesCountingTheLoadFrame);
        EXPECT_EQ(Generator().PlatformLength, 101);
    }
}

TEST_F(GameFlow, ASceneNotNamedGameScenePlacesNothingAndKillsNoTween) {
    BootAndPlace();
    bool fired = false;
    // Half a second is longer than the load takes and shorter than the 30 frames (one second) run
    // below, so the call fires unless the load killed it.
    world->Tweens().DelayedCall(0.5f, [&] { fired = true; });
    // BootAndPlace left the started flag set. It has to be cleared here, or the check after the
    // load would see the first level's flag.
    Gm().ResetInitialParams();

    world->LoadSceneAsync(3);
    Frames(30);
    EXPECT_EQ(loaded.back(), "Other");
    // The manager still links the generator of a scene with another name; just the placement is
    // left out.
    EXPECT_EQ(Generator().GetNode().GetScene().Name(), "Other");
    EXPECT_EQ(Generator().PlatformLength, 0);
    EXPECT_FALSE(Gm().hasGameStarted);
    EXPECT_TRUE(fired);
}

TEST_F(GameFlow, TheGameSceneLoadKillsEveryTweenWithoutCompletingIt) {
    BootAndPlace();
    // The manager's node survives the load, so a tween on it cannot end merely because its target
    // was destroyed.
    cw::Node& persistent = Gm().GetNode();
    bool completed = false;
    bool fired = false;
    // At 0.5 s and 0.3 s both outlast the 33 ms load frame, and both would have finished within
    // the 30 frames run afterwards if they had not been killed.
    world->Tweens().MoveX(persistent, 10.0f, 0.5f).OnComplete([&] { completed = true; });
    world->Tweens().DelayedCall(0.3f, [&] { fired = true; });

    Gm().GoNextLevel();
    UntilGameSceneLoads();
    EXPECT_EQ(world->Tweens().LiveTweenCount(), 0u);
    // Only the placement is left.
    EXPECT_EQ(world->Tweens().LiveDelayedCallCount(), 1u);
    Frames(30);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(fired);
    // A kill that completed the tween would have moved the node to its end value of 10.
    EXPECT_LT(persistent.Position().x, 10.0f);
}

TEST_F(GameFlow, LevelSevenReportsItsStartAndCompletionInOrder) {
    // These go into the store before the boot because the model reads them when it is constructed.
    // Income level 5 gives the multiplier 1.5 used in the pay below.
    store.SetInt("level", 7);
    store.SetInt("money_amount", 40);
    store.SetInt("income_mult", 5);
    BootAndPlace();
    EXPECT_EQ(Generator().PlatformLength, 107);
    // Drops the initialize event of the boot, leaving the list to the tap and the completion.
    events.clear();

    Gm().OnTapToPlay();
    Gm().SetPoint(83);
    Generator().totalCollectablePoint = 100;
    TheModel().inGameCollection.cubeCount = 20;
    Gm().CompleteLevel();

    // Degree 9 (83 of 100); money 40 + 1.5 x 20 x 9.
    const std::vector<Recorded> expected = {
        {"game", "progression_start", "Level00007", {}, {}},
        {"publisher", "level_started", "", 7, {}},
        {"publisher", "level_completed", "", 7, {}},
        {"game", "progression_complete", "Level00007", {}, {}},
        {"game", "design", "Level:00007:Degree", {}, 9.0f},
        {"game", "design", "Level:00007:Point", {}, 83.0f},
        {"game", "design", "Level:00007:Coin", {}, 310.0f},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(TheModel().inGameCollection.point, 83);
    EXPECT_EQ(TheModel().gameStruct.money_amount, 310);
    // Completing a level stores nothing.
    EXPECT_EQ(store.GetInt("money_amount"), 40);
    EXPECT_EQ(store.GetInt("level"), 7);
}

TEST_F(GameFlow, ProgressionNamesCarryTheLevelInAtLeastFiveDigits) {
    BootAndPlace();
    // Level 1 is padded with four zeros, 12345 fills the five digits, and 123456 shows that a
    // longer number is not cut.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {1, "Level00001"}, {12345, "Level12345"}, {123456, "Level123456"}};
    for (const auto& [level, name] : cases) {
        TheModel().gameStruct.level = level;
        events.clear();
        Gm().OnTapToPlay();
        // Stops the test before the two index accesses below could run past the end of the list.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, name);
        EXPECT_EQ(events[1].level, level);
    }
}

TEST_F(GameFlow, EachTapRanksTheFirstCubeAndRaisesLevelStarted) {
    BootAndPlace();
    Heard started(EventManager::onLevelStarted);
    StackObject& cube = *Gm().firstCube.Get();
    // The rank is the exponent of two less one: 2 is 2^1 and gives OBJ_0, 1024 is 2^10 and gives
    // OBJ_9, 2048 is 2^11 and gives the last rank, OBJ_10.
    const std::vector<std::pair<std::int32_t, ObjHierarcy>> cases = {{2, ObjHierarcy::OBJ_0},
                                                                     {4, ObjHierarcy::OBJ_1},
                                                                     {1024, ObjHierarcy::OBJ_9},
                                                                     {2048, ObjHierarcy::OBJ_10}};
    for (const auto& [choice, rank] : cases) {
        TheModel().firstCubeChoice = choice;
        Gm().OnTapToPlay();
        EXPECT_EQ(cube.ObjectHierarcy(), rank) << choice;
    }
    // The payload is the level, which stays 1 through all four taps, and not the cube choice.
    EXPECT_EQ(started.values, (std::vector<std::int32_t>{1, 1, 1, 1}));

    // A value beyond 2048 has no rank: the cube keeps its own.
    cw::LogCapture log;
    TheModel().firstCubeChoice = 4096;
    Gm().OnTapToPlay();
    EXPECT_EQ(cube.ObjectHierarcy(), ObjHierarcy::OBJ_10);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "firstCubeChoice 4096"), 1);
}

// What the model held when onLevelEnded was raised.
struct ModelAtLevelEnd {
    // The model must outlive this listener. The tests create it after the boot and reload no scene
    // while it lives.
    explicit ModelAtLevelEnd(const Model& model) : model_(model) {
        EventManager::onLevelEnded.Subscribe(this, &ModelAtLevelEnd::On);
    }
    ~ModelAtLevelEnd() { EventManager::onLevelEnded.Unsubscribe(this, &ModelAtLevelEnd::On); }
    ModelAtLevelEnd(const ModelAtLevelEnd&) = delete;
    ModelAtLevelEnd& operator=(const ModelAtLevelEnd&) = delete;
    void On(std::int32_t /*degree*/) {
        // Sampled inside the raise, because after CompleteLevel returns the pay has been added and
        // the order of the two could no longer be told.
        money.push_back(model_.gameStruct.money_amount);
        multiplier.push_back(model_.multipliers.successMultiplier);
    }
    std::vector<std::int32_t> money;
    std::vector<std::int32_t> multiplier;

private:
    const Model& model_;
};

TEST_F(GameFlow, CompleteLevelPaysAndAnnouncesADegreeOfAtLeastOne) {
    BootAndPlace();
    Heard ended(EventManager::onLevelEnded);
    const ModelAtLevelEnd seen(TheModel());
    TheModel().inGameCollection.cubeCount = 10;
    Generator().totalCollectablePoint = 100;
    struct Case {
        std::int32_t point, degree;
    };
    // With 100 collectable points, 0 and 5 give degree 0 and are raised to 1, while 6 gives 2
    // directly. 101 shows that more points than collectables reach 11.
    const std::vector<Case> cases = {{0, 1}, {5, 1}, {6, 2}, {83, 9}, {101, 11}};
    for (const Case& c : cases) {
        // Money adds up over the cases, so the pay is checked as a difference: 10 cubes at income
        // 1.0 pay 10 times the degree, 90 for 83 points.
        const std::int32_t money = TheModel().gameStruct.money_amount;
        Gm().SetPoint(c.point);
        Gm().CompleteLevel();
        EXPECT_EQ(ended.values.back(), c.degree) << c.point;
        EXPECT_EQ(TheModel().multipliers.successMultiplier, c.degree) << c.point;
        EXPECT_EQ(TheModel().gameStruct.money_amount - money, 10 * c.degree) << c.point;
        // The level end is announced with the degree in place and before the pay.
        EXPECT_EQ(seen.multiplier.back(), c.degree) << c.point;
        EXPECT_EQ(seen.money.back(), money) << c.point;
    }
    EXPECT_EQ(ended.values.size(), cases.size());
}

TEST_F(GameFlow, GoNextLevelStoresLevelAndMoneyAndReloadsTheGameScene) {
    BootAndPlace();
    // A weak reference turns false when its target is destroyed, which later proves that the old
    // scene was really unloaded.
    const cw::WeakRef<LevelGenerator> first = Gm().levelGenerator;
    TheModel().gameStruct.money_amount = 310;

    Gm().GoNextLevel();
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_EQ(store.GetInt("money_amount"), 310);
    // The next level flushes its own writes, without waiting for a quit.
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_FALSE(Gm().hasGameStarted);
    EXPECT_TRUE(world->IsSceneLoadPending());

    UntilGameSceneLoads();
    EXPECT_FALSE(first);
    ASSERT_TRUE(Gm().levelGenerator);
    UntilPlaced();
    EXPECT_EQ(Generator().PlatformLength, 102);
    // The model belongs to the persistent manager and carries on over the reload, so it has to
    // agree with the stored level.
    EXPECT_EQ(TheModel().gameStruct.level, 2);
}

// Money near the largest 32-bit amount or the last 32-bit level once wrapped round to a
// negative money (stored so) or level; now both stop at the largest value with a warning.
TEST_F(GameFlow, PayAndTheNextLevelStopAtTheLargestValueWithAWarning) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        std::int32_t money, level, cubes;
        std::int32_t paidMoney, nextLevel;
        int warnings;
    };
    // Reaching the largest amount exactly is no overflow and gives no warning; passing it by 5
    // does. As a float, kMax rounds up to 2^31, one beyond the range, so that pay is itself capped
    // silently and warns once there is money to add it to.
    const Case cases[] = {
        {"plain pay", 100, 1, 10, 110, 2, 0},
        {"pay reaching the largest amount", kMax - 10, 7, 10, kMax, 8, 0},
        {"pay passing it", kMax - 5, 7, 10, kMax, 8, 1},
        {"pay at the largest amount", kMax, 7, 10, kMax, 8, 1},
        {"a pay too large for 32 bits", 0, 3, kMax, kMax, 4, 0},
        {"that pay on some money", 5, 3, kMax, kMax, 4, 1},
        {"next to last level", 0, kMax - 1, 0, 0, kMax, 0},
        {"last level", 0, kMax, 0, 0, kMax, 1},
    };
    BootAndPlace();
    // Applies to the first generator; the reload in each case brings another one. That does not
    // matter here, because 0 points give degree 0 for a total of 0 as well as 100, and it is then
    // raised to 1.
    Generator().totalCollectablePoint = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model& model = TheModel();
        model.gameStruct.money_amount = c.money;
        model.gameStruct.level = c.level;
        model.inGameCollection.cubeCount = c.cubes;
        model.multipliers.incomeMultiplier = 1.0f;
        Gm().SetPoint(0); // degree 1: the pay is the cube count
        const cw::LogCapture log;
        Gm().CompleteLevel();
        EXPECT_EQ(model.gameStruct.money_amount, c.paidMoney);
        Gm().GoNextLevel();
        EXPECT_EQ(store.GetInt("money_amount"), c.paidMoney);
        EXPECT_EQ(store.GetInt("level"), c.nextLevel);
        // The two warnings are added up because a row provokes at most one of them: either the
        // money passes the limit or the level does.
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "passes the largest amount") +
                      log.CountContaining(cw::LogLevel::Warning, "is the last level"),
                  c.warnings);
        // Finishes the requested load within the case, so the next one starts with a placed level
        // and no load pending.
        UntilGameSceneLoads();
        UntilPlaced();
    }
}

TEST_F(GameFlow, AfterReloadsTheModelHearsEachDepositOnce) {
    BootAndPlace();
    for (int i = 0; i < 2; ++i) {
        Gm().GoNextLevel();
        UntilGameSceneLoads();
        UntilPlaced();
    }
    Model& model = TheModel();
    // The subscription belongs to the model and not to the level. If a placement subscribed again,
    // one deposit would be counted several times after two reloads.
    EXPECT_EQ(EventManager::onObjectDeposited.CountOf(&model), 1u);
    const std::int32_t before = model.inGameCollection.depositedCount;
    EventManager::ObjectDeposited(*Gm().firstCube.Get());
    EXPECT_EQ(model.inGameCollection.depositedCount, before + 1);
}

TEST_F(GameFlow, TheStoredMoneyFollowsTheModelAcrossPlacementsAndRestarts) {
    // A new player: the placement leaves the model's 0 in the store.
    BootAndPlace();
    EXPECT_EQ(store.GetInt("money_amount"), 0);

    // Money earned but not claimed is not kept by a restart.
    TheModel().inGameCollection.cubeCount = 10;
    // Raises the money in the model alone. The restart below destroys that model, and the store
    // still holds the 0 written at the placement.
    Gm().CompleteLevel();
    ASSERT_GT(TheModel().gameStruct.money_amount, 0);
    StartProgram();
    BootAndPlace();
    EXPECT_EQ(TheModel().gameStruct.money_amount, 0);
    EXPECT_EQ(store.GetInt("money_amount"), 0);

    // Claimed money is.
    TheModel().gameStruct.money_amount = 500;
    Gm().GoNextLevel();
    UntilGameSceneLoads();
    UntilPlaced();
    EXPECT_EQ(store.GetInt("money_amount"), 500);
    StartProgram();
    BootAndPlace();
    EXPECT_EQ(TheModel().gameStruct.money_amount, 500);
    EXPECT_EQ(store.GetInt("money_amount"), 500);
}

TEST_F(GameFlow, ThePlacementWriteWaitsForAFlushThatQuitMakes) {
    world->LoadSceneAsync(0);
    UntilGameSceneLoads();
    // Set between the load and the placement: one 33 ms frame is short of the 50 ms delay, so the
    // placement is still to come and its write can be recognised by the 77.
    TheModel().gameStruct.money_amount = 77;
    UntilPlaced();
    EXPECT_EQ(store.GetInt("money_amount"), 77);
    EXPECT_TRUE(store.HasPendingWrites());

    world->Quit();
    EXPECT_FALSE(store.HasPendingWrites());
}

TEST_F(GameFlow, WithoutAStoreTheManagerSaysSoAndTheLevelsStillLoad) {
    // Replaces the services of StartProgram as a whole, so the store pointer stays unset. It has
    // to happen before the boot, when the manager would create its model.
    cw::Services services;
    services.analytics = &analytics;
    world->SetServices(services);
    cw::LogCapture log;
    BootAndPlace();
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "no key-value store"), 1);
    EXPECT_FALSE(Gm().model);
    // The next three calls run with a null model and have to get through without it; the load
    // requested by the last one still takes a single frame.
    Gm().OnTapToPlay();
    Gm().CompleteLevel();
    Gm().GoNextLevel();
    EXPECT_EQ(UntilGameSceneLoads(), 1);
}

} // namespace
