// The game booted headless through its three scenes: the first level is placed, the
// store holds the first-run keys, and the layout is a function of the seed.
#include "scenes/GameScenes.h"
#include "autoplay/AutoPlayer.h"
#include "core/GameManager.h"
#include "level/LevelGenerator.h"
#include "levelend/Player.h"
#include "platform/app/Application.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/store/Store.h"
#include "stack/StackManager.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A whole game run done in the constructor. The application stays alive afterwards, so a test can
// look into its world and store at the state of the last frame. Members are destroyed in reverse
// order, so app goes before the dir its data lies in; keep dir declared first.
struct Boot {
    cwtest::TempDir dir;
    std::unique_ptr<cw::Application> app;

    // EXPECT rather than ASSERT, since gtest's fatal checks return from the function and cannot be
    // used in a constructor.
    Boot(std::uint64_t seed, std::int64_t frames) {
        cw::AppOptions options;
        options.headless = true;
        options.fast = true;
        options.frames = frames;
        options.dataDir = dir.Path();
        options.seed = seed;
        app = std::make_unique<cw::Application>(options);
        EXPECT_FALSE(app->Initialize(cubeway::scenes::CubewayGame()).has_value());
        EXPECT_EQ(app->Run(), 0);
    }

    // Name, rank (in the name) and position of every placed collectible, in scene order.
    std::string Layout() const {
        // Two runs are compared as text. A node "cube_x" at (1, 0, 2.5) adds "cube_x@1,0,2.5;",
        // and the stream's default format keeps six significant digits, so smaller differences do
        // not show. There must be an active scene.
        std::ostringstream out;
        app->GetWorld().ActiveScene()->ForEachNode([&](cw::Node& node) {
            // Searching backwards from position 0 can match only at the start of the name, which
            // makes this a prefix test. Inactive cubes are left out.
            if (node.Name().rfind("cube_", 0) == 0 && node.ActiveInHierarchy()) {
                const cw::Vec3 p = node.Position();
                out << node.Name() << '@' << p.x << ',' << p.y << ',' << p.z << ';';
            }
        });
        return out.str();
    }
};

TEST(GameScenes, SixtyFramesBootThroughTheThreeScenesAndPlaceLevelOne) {
    Boot boot(21, 60);
    cw::World& world = boot.app->GetWorld();
    ASSERT_NE(world.ActiveScene(), nullptr);
    EXPECT_EQ(world.ActiveScene()->Name(), "GameScene");
    // Each pointer is asserted before it is followed, so a failed boot ends the test instead of
    // crashing it.
    GameManager* gm = GameManager::instance.Get();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->hasGameStarted); // placed
    ASSERT_NE(gm->levelGenerator.Get(), nullptr);
    EXPECT_GT(gm->levelGenerator->totalCollectablePoint, 0);
    EXPECT_EQ(world.GetTime().TargetFrameRate(), 30);
    EXPECT_FALSE(boot.Layout().empty());

    // The first-run keys, and never the placeholder money.
    cw::Store& store = boot.app->GetStore();
    EXPECT_EQ(store.GetInt("level"), 1);
    // The fallback of -1 tells a missing key from a stored 0: only a value really written passes.
    EXPECT_EQ(store.GetInt("money_amount", -1), 0);
    EXPECT_EQ(store.GetInt("haptic"), 1);
    EXPECT_EQ(store.GetInt("sound"), 1);
    // Three prefixes with the indices 0 to 5 make 18 keys, from "def_inventory0" to
    // "gorge_inventory5".
    for (const char* prefix : {"def_inventory", "epic_inventory", "gorge_inventory"}) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(store.HasKey(prefix + std::to_string(i))) << prefix << i;
        }
    }
}

TEST(GameScenes, TheSeedDecidesTheLayout) {
    // Each Boot is a temporary that dies at the end of its line, so one game is gone before the
    // next starts; the text is returned by value and outlives it.
    const std::string a = Boot(7, 30).Layout();
    const std::string b = Boot(7, 30).Layout();
    const std::string c = Boot(8, 30).Layout();
    // Without this check two runs that placed nothing would count as equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

} // namespace

namespace {

TEST(GameScenes, BadAuthoredDataStopsStartUpBeforeTheStoreOpens) {
    // One broken file and the part of the error message it must give.
    struct Case {
        const char* what;
        const char* file; // below the asset folder
        const char* content;
        const char* error;
    };
    const Case cases[] = {
        {"a short level table", "levels.json", R"([{"PlatformLength": 400, "GateCount": 2}])",
         "levels.json: 1 level records"},
        {"a material value outside 0 to 1", "Cubes/Epic/Neon/New Material 112.json",
         R"({"name": "Neon 2", "baseColor": [0.2, 1, 0.1], "labelColor": [0, 0.2, 0],
             "gloss": 1.5, "emission": 0.8})",
         "Cubes/Epic/Neon/New Material 112.json: field \"gloss\": 1.5 is outside 0 to 1"},
        {"a mistyped material colour", "Cubes/Default/Default/New Material 1.json",
         R"({"name": "Default 2", "baseColor": "red", "labelColor": [0, 0, 0],
             "gloss": 0.5, "emission": 0})",
         "Cubes/Default/Default/New Material 1.json: field \"baseColor\": expected an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cwtest::TempDir assets;
        cwtest::TempDir data;
        // The shipped table, unless the case replaces it; no material file but the case's,
        // so the missing ones show that an absent file is no fault.
        std::filesystem::copy_file(std::filesystem::path(CUBEWAY_ASSET_DIR) / "levels.json",
                                   assets.Path() / "levels.json");
        // The case's file goes in after the shipped table, so the case named levels.json
        // overwrites it, while the material cases add a file beside a good table. Their nested
        // folders have to be made first.
        const auto file = assets.Path() / c.file;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::trunc) << c.content;
        cw::AppOptions options;
        options.headless = true;
        options.fast = true;
        options.dataDir = data.Path();
        options.assetsDir = assets.Path();
        // Declared before the application, so it captures from before start-up until after the
        // application is destroyed.
        cw::LogCapture log;
        cw::Application app(options);
        // Start-up itself returns the status, so Run is not called. Comparing with an optional
        // also fails when Initialize reports success, which is an empty optional.
        EXPECT_EQ(app.Initialize(cubeway::scenes::CubewayGame()), std::optional<int>(2));
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, c.error), 1);
        EXPECT_FALSE(std::filesystem::exists(cw::Store::FileIn(data.Path())));
    }
}

} // namespace

namespace {

// What is kept of a played run, as the application and its data folder are local to PlayLevels.
struct AutoplayRun {
    std::vector<AutoPlayer::LevelResult> results;
    std::int32_t storedLevel = 0;
    std::string analytics;
};

AutoplayRun PlayLevels(std::uint64_t seed, std::int32_t levels) {
    cwtest::TempDir dir;
    cw::AppOptions options;
    options.headless = true;
    options.fast = true;
    options.autoplay = true;
    options.levels = levels;
    // Two levels get 12,000 frames.
    options.frames = 6000 * levels; // a bound, far above a level's ~1,500 frames
    options.dataDir = dir.Path();
    options.seed = seed;
    AutoplayRun run;
    cw::Application app(options);
    EXPECT_FALSE(app.Initialize(cubeway::scenes::CubewayGame()).has_value());
    // The node is there once Initialize returns, so the callback can be attached before Run plays
    // the first level. Returning the empty run makes the callers' check on the result count fail.
    cw::Node* node = app.GetWorld().PersistentScene().FindRoot("AutoPlayer");
    EXPECT_NE(node, nullptr);
    if (node == nullptr) {
        return run;
    }
    auto* player = node->GetComponent<AutoPlayer>();
    // The callback writes into run by reference, which holds because run is declared before app
    // and outlives it.
    player->onLevelDone = [&run](const AutoPlayer::LevelResult& r) { run.results.push_back(r); };
    EXPECT_EQ(app.Run(), 0);
    run.storedLevel = app.GetStore().GetInt("level");
    // Read while dir still exists. A file that cannot be opened gives an empty string, and the
    // searches for event names then fail.
    std::ifstream file(dir.Path() / "analytics.jsonl");
    run.analytics.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
}

TEST(GameScenes, AutoplayPlaysALevelFromTheTapThroughTheClimbToTheClaim) {
    const AutoplayRun run = PlayLevels(5, 2);
    // Fatal, because the checks below index both results.
    ASSERT_EQ(run.results.size(), 2u);
    for (const auto& r : run.results) {
        EXPECT_GE(r.degree, 1);
        EXPECT_LE(r.degree, 11);
        EXPECT_GT(r.collectableTotal, 0);
        EXPECT_GT(r.point, 0);        // something was banked
        // 600 frames, or 20 seconds at the game's target rate of 30.
        EXPECT_GT(r.frames, 30 * 20); // a real run, not a shortcut
    }
    EXPECT_EQ(run.results[0].level, 1);
    EXPECT_EQ(run.results[1].level, 2);
    // Two claims: the store holds the level after the last one.
    EXPECT_EQ(run.storedLevel, 3);
    // Event names carry the level padded to five digits; the last one can come only from the
    // second level.
    for (const char* name : {"Level00001", "Level:00001:Degree", "Level:00002:Coin"}) {
        EXPECT_NE(run.analytics.find(name), std::string::npos) << name;
    }
}

TEST(GameScenes, TheSameSeedPlaysTheSameLevel) {
    const AutoplayRun a = PlayLevels(9, 1);
    const AutoplayRun b = PlayLevels(9, 1);
    ASSERT_EQ(a.results.size(), 1u);
    ASSERT_EQ(b.results.size(), 1u);
    EXPECT_EQ(a.results[0].degree, b.results[0].degree);
    EXPECT_EQ(a.results[0].point, b.results[0].point);
    // Equal frame counts show that the two runs also kept the same pace, not just the same
    // outcome.
    EXPECT_EQ(a.results[0].frames, b.results[0].frames);
}

} // namespace

namespace {

TEST(GameScenes, TheStackManagerKnowsTheAvatarsAnimationOnceTheSceneHasStarted) {
    Boot boot(3, 20);
    GameManager* gm = GameManager::instance.Get();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->stackManager.Get(), nullptr);
    ASSERT_NE(gm->player.Get(), nullptr);
    // The reference is looked at after 20 frames, not straight after Initialize, because it is
    // expected only once the scene has started.
    EXPECT_NE(gm->stackManager->playerAnimation.Get(), nullptr);
}

} // namespace
