// The application's windowed run, end to end on the offscreen driver: the loop advances
// the world, draws with the renderer it is given, writes the script's screenshots and
// F12's, and quits on the window's close event.
#include "OffscreenVideo.h"
#include "SolidRenderer.h"
#include "WindowedRunSupport.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/window/GameWindow.h"
#include "support/TempDir.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using cwtest::AtFrame;
using cwtest::PushKey;
using cwtest::PushQuit;
using cwtest::ReadPng;

class WindowedRun : public testing::Test {
protected:
    void SetUp() override {
        cwtest::UseOffscreenVideo();
        // The same check the loop makes first: without a GL window there is nothing to run.
        cw::WindowSettings probe;
        probe.hidden = true;
        std::string error;
        if (!cw::GameWindow::Open(probe, error)) {
            GTEST_SKIP() << "this machine cannot open a GL window: " << error;
        }
        options.dataDir = dir.Path() / "data";
        options.seed = 1;
        options.analytics = false;
        options.windowWidth = 200;
        options.windowHeight = 300;
        options.frames = 600; // a safety net; the tests quit long before
    }

    int Run(std::map<std::int64_t, std::function<void()>> actions = {}, bool solid = true) {
        cw::GameDefinition game;
        game.setup = [&actions](cw::Application& a) {
            a.GetWorld().RegisterScene({0, "Only", [actions](cw::Scene& scene) {
                                            scene.CreateNode("actions").AddComponent<AtFrame>(
                                                actions);
                                        }});
        };
        app = std::make_unique<cw::Application>(options);
        if (auto code = app->Initialize(game)) {
            return 100 + *code;
        }
        if (solid) {
            app->SetRendererFactory([this] {
                ++renderersMade;
                auto made = std::make_unique<cwtest::SolidRenderer>(0.2f, 0.4f, 0.6f);
                renderer = made.get();
                return made;
            });
        }
        return app->Run();
    }

    cwtest::TempDir dir;
    cw::AppOptions options;
    std::unique_ptr<cw::Application> app;
    int renderersMade = 0;
    cwtest::SolidRenderer* renderer = nullptr; // owned by the run, gone after it
    int framesDrawn = 0;
};

TEST_F(WindowedRun, AdvancesAtThePaceOfTheGameUntilTheFrameLimit) {
    options.frames = 4;
    EXPECT_EQ(Run({{4, [this] { framesDrawn = renderer->Frames(); }}}), 0);
    EXPECT_EQ(renderersMade, 1);
    EXPECT_EQ(framesDrawn, 3); // every frame is drawn once, after its world frame
    EXPECT_EQ(app->GetWorld().GetTime().FrameCount(), 4);
    EXPECT_EQ(app->GetWorld().GetTime().NowTicks(),
              4 * app->GetWorld().GetTime().TargetFrameTicks());
    // The input learnt the drawable's size before the first frame.
    EXPECT_EQ(app->GetInput().ScreenWidth(), 200);
    EXPECT_EQ(app->GetInput().ScreenHeight(), 300);
}

TEST_F(WindowedRun, ClosingTheWindowQuitsWithStatusZero) {
    options.fast = true;
    EXPECT_EQ(Run({{3, PushQuit}}), 0);
    // Pushed during frame 3, seen before frame 4 would start.
    EXPECT_EQ(app->GetWorld().GetTime().FrameCount(), 3);
    EXPECT_TRUE(app->GetWorld().HasQuit());
}

TEST_F(WindowedRun, TheScriptsScreenshotIsWrittenFromTheWindow) {
    const auto script = dir.Path() / "shot.txt";
    std::ofstream(script) << "wait 0.1\nscreenshot pictures/shot.png\nquit\n";
    options.script = script;
    options.fast = true;
    std::filesystem::create_directories(dir.Path() / "pictures");
    // Relative paths are taken against the current directory.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const int status = Run();
    std::filesystem::current_path(previous);
    EXPECT_EQ(status, 0);
    const cwtest::Image shot = ReadPng(dir.Path() / "pictures" / "shot.png");
    EXPECT_EQ(shot.width, 200);
    EXPECT_EQ(shot.height, 300);
    EXPECT_EQ(shot.rgb[0], 51);
    EXPECT_EQ(shot.rgb[1], 102);
    EXPECT_EQ(shot.rgb[2], 153);
}

TEST_F(WindowedRun, AScreenshotThatCannotBeWrittenFailsTheScript) {
    const auto script = dir.Path() / "shot.txt";
    std::ofstream(script) << "screenshot " << (dir.Path() / "missing" / "shot.png").string()
                          << "\nquit\n";
    options.script = script;
    options.fast = true;
    EXPECT_EQ(Run(), 3);
}

TEST_F(WindowedRun, F12WritesAScreenshotIntoTheDataFolder) {
    options.fast = true;
    EXPECT_EQ(Run({{2, [] { PushKey(SDL_SCANCODE_F12); }}, {5, PushQuit}}), 0);
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "data")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("screenshot-", 0) == 0) {
            ++shots;
            const cwtest::Image shot = ReadPng(entry.path());
            EXPECT_EQ(shot.width, 200) << name;
            EXPECT_EQ(shot.height, 300) << name;
            EXPECT_EQ(shot.rgb[2], 153) << name;
        }
    }
    EXPECT_EQ(shots, 1);
}

TEST_F(WindowedRun, KeysPressedInTheWindowReachTheGame) {
    options.fast = true;
    bool sawSpace = false;
    std::int64_t sawAt = 0;
    EXPECT_EQ(Run({{2, [] { PushKey(SDL_SCANCODE_SPACE); }},
                   {3,
                    [this, &sawSpace, &sawAt] {
                        sawSpace = app->GetInput().GetKeyDown(cw::Key::Space);
                        sawAt = app->GetWorld().GetTime().FrameCount();
                    }},
                   {4, PushQuit}}),
              0);
    EXPECT_TRUE(sawSpace);
    EXPECT_EQ(sawAt, 3);
}

TEST_F(WindowedRun, TheGameRendererIsTheDefault) {
    options.fast = true;
    const cw::LogCapture log;
    EXPECT_EQ(Run({{3, PushQuit}}, false), 0);
    EXPECT_EQ(app->GetWorld().GetTime().FrameCount(), 3);
}

TEST_F(WindowedRun, AFailingRendererStopsTheRunWithAnError) {
    cw::GameDefinition game;
    game.setup = [](cw::Application& a) {
        a.GetWorld().RegisterScene({0, "Only", [](cw::Scene&) {}});
    };
    app = std::make_unique<cw::Application>(options);
    ASSERT_FALSE(app->Initialize(game));
    struct Broken final : cw::FrameRenderer {
        std::optional<std::string> Initialize() override { return "no shaders"; }
        void Render(cw::World&, int, int) override { ADD_FAILURE() << "drew anyway"; }
        int DrawCalls() const override { return 0; }
    };
    app->SetRendererFactory([] { return std::make_unique<Broken>(); });
    EXPECT_EQ(app->Run(), 1);
    EXPECT_EQ(app->GetWorld().GetTime().FrameCount(), 0);
}

} // namespace

// A windowed start reads the authored data on a worker thread while the GL driver loads;
// bad data still stops it with status 2 and its message, before the store or any scene
// is made and before a window opens (Run is never reached).
TEST_F(WindowedRun, BadDataStopsAWindowedStartBeforeTheWindowOpens) {
    cw::GameDefinition game;
    bool setUp = false;
    game.loadData = [](cw::Resources&) -> std::optional<std::string> {
        return "levels.json: level 3: field \"gates\" is missing";
    };
    game.setup = [&setUp](cw::Application&) { setUp = true; };
    const cw::LogCapture log;
    app = std::make_unique<cw::Application>(options);
    EXPECT_EQ(app->Initialize(game), 2);
    EXPECT_TRUE(
        log.Contains(cw::LogLevel::Error, "levels.json: level 3: field \"gates\" is missing"));
    EXPECT_FALSE(setUp);
    EXPECT_FALSE(std::filesystem::exists(cw::Store::FileIn(*options.dataDir)));
}

// What only a drawn run shows is prepared on a worker from the data check on; it is told
// to stop once the window's renderer is ready, and the first frame comes after it has
// returned. A headless start never prepares it.
TEST_F(WindowedRun, DrawnPicturesArePreparedUntilTheRendererIsReady) {
    for (const bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        options.headless = headless;
        options.fast = true;
        cw::GameDefinition game;
        bool checked = false;
        game.loadData = [&checked](cw::Resources&) -> std::optional<std::string> {
            checked = true;
            return std::nullopt;
        };
        std::atomic<int> prepared = 0;
        std::atomic<bool> dataCheckedFirst = false;
        std::atomic<bool> stopped = false;
        std::atomic<bool> returned = false;
        std::atomic<bool> onAnotherThread = false;
        const std::thread::id mainThread = std::this_thread::get_id();
        game.prepareDrawn = [&](const std::stop_token& stop) {
            ++prepared;
            dataCheckedFirst = checked;
            onAnotherThread = std::this_thread::get_id() != mainThread;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!stop.stop_requested() && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            stopped = stop.stop_requested();
            returned = true;
        };
        bool returnedByTheFirstFrame = false;
        game.setup = [&returnedByTheFirstFrame, &returned](cw::Application& a) {
            a.GetWorld().RegisterScene(
                {0, "Only", [&returnedByTheFirstFrame, &returned, &a](cw::Scene& scene) {
                     scene.CreateNode("actions").AddComponent<AtFrame>(
                         std::map<std::int64_t, std::function<void()>>{
                             {1, [&] { returnedByTheFirstFrame = returned; }},
                             {2, [&a] { a.RequestQuit(0); }}});
                 }});
        };
        app = std::make_unique<cw::Application>(options);
        ASSERT_FALSE(app->Initialize(game));
        EXPECT_FALSE(returned); // still running: nothing has told it to stop
        if (!headless) {
            app->SetRendererFactory(
                [] { return std::make_unique<cwtest::SolidRenderer>(0.2f, 0.4f, 0.6f); });
        }
        EXPECT_EQ(app->Run(), 0);
        if (headless) {
            EXPECT_EQ(prepared, 0);
        } else {
            EXPECT_EQ(prepared, 1);
            EXPECT_TRUE(dataCheckedFirst);
            EXPECT_TRUE(onAnotherThread);
            EXPECT_TRUE(stopped);
            EXPECT_TRUE(returnedByTheFirstFrame);
        }
        app.reset();
        std::filesystem::remove_all(*options.dataDir);
    }
}
