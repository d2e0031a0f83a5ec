// The debug overlay in the windowed run on the offscreen driver: F1 shows it over the
// frame's top-left corner and leaves the rest of the frame as the game drew it, F1 again
// hides it, the game's lines are asked for only while it is shown, and mouse events over
// it are kept from the game while it is shown.
#include "OffscreenVideo.h"
#include "SolidRenderer.h"
#include "WindowedRunSupport.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/window/GameWindow.h"
#include "support/TempDir.h"

#include <SDL.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using cwtest::AtFrame;
using cwtest::Image;
using cwtest::PushKey;
using cwtest::PushQuit;
using cwtest::ReadPng;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// The solid renderer's colour as 8-bit RGB.
constexpr std::array<int, 3> kSolid = {51, 102, 153};

// Moves SDL's own mouse there: ImGui reads SDL's mouse state, not the events.
void WarpMouse(int x, int y) {
    SDL_WarpMouseInWindow(SDL_GL_GetCurrentWindow(), x, y);
}

void PushLeftButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

class DebugOverlayRun : public testing::Test {
protected:
    void SetUp() override {
        cwtest::UseOffscreenVideo();
        cw::WindowSettings probe;
        probe.hidden = true;
        std::string error;
        if (!cw::GameWindow::Open(probe, error)) {
            GTEST_SKIP() << "this machine cannot open a GL window: " << error;
        }
        options.dataDir = dir.Path() / "data";
        options.seed = 1;
        options.analytics = false;
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        options.frames = 600; // a safety net; the tests quit long before
        options.fast = true;
    }

    int Run(std::map<std::int64_t, std::function<void()>> actions) {
        cw::GameDefinition game;
        game.setup = [this, actions](cw::Application& a) {
            a.GetWorld().RegisterScene({0, "Only", [actions](cw::Scene& scene) {
                                            scene.CreateNode("actions").AddComponent<AtFrame>(
                                                actions);
                                        }});
            a.GetDebugLines().Add("probe", [this] {
                askedAt.push_back(app->GetWorld().GetTime().FrameCount());
                return std::string("probe text");
            });
        };
        app = std::make_unique<cw::Application>(options);
        if (auto code = app->Initialize(game)) {
            return 100 + *code;
        }
        app->SetRendererFactory(
            [] { return std::make_unique<cwtest::SolidRenderer>(0.2f, 0.4f, 0.6f); });
        return app->Run();
    }

    // Renames the one screenshot F12 has written since the last call.
    std::function<void()> KeepScreenshotAs(const std::string& name) {
        return [this, name] {
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "data")) {
                if (entry.path().filename().string().rfind("screenshot-", 0) == 0) {
                    std::filesystem::rename(entry.path(), dir.Path() / name);
                }
            }
        };
    }

    cwtest::TempDir dir;
    cw::AppOptions options;
    std::unique_ptr<cw::Application> app;
    std::vector<std::int64_t> askedAt;
};

TEST_F(DebugOverlayRun, F1ShowsItInTheCornerAndF1AgainHidesIt) {
    // Each key is pushed during a frame and seen before the next one; F12's shot is taken
    // from the frame after its key, once that frame (and the overlay) is drawn.
    EXPECT_EQ(Run({{1, [] { PushKey(SDL_SCANCODE_F12); }},
                   {3,
                    [keep = KeepScreenshotAs("before.png")] {
                        keep();
                        PushKey(SDL_SCANCODE_F1);
                    }},
                   {5, [] { PushKey(SDL_SCANCODE_F12); }},
                   {7,
                    [keep = KeepScreenshotAs("shown.png")] {
                        keep();
                        PushKey(SDL_SCANCODE_F1);
                    }},
                   {8, [] { PushKey(SDL_SCANCODE_F12); }},
                   {10,
                    [keep = KeepScreenshotAs("hidden.png")] {
                        keep();
                        PushQuit();
                    }}}),
              0);
    // Shown for frames 4 to 7: the game's line was asked for once in each, never else.
    EXPECT_THAT(askedAt, testing::ElementsAre(4, 5, 6, 7));
    const Image before = ReadPng(dir.Path() / "before.png");
    const Image shown = ReadPng(dir.Path() / "shown.png");
    const Image hidden = ReadPng(dir.Path() / "hidden.png");
    for (const Image* image : {&before, &shown, &hidden}) {
        ASSERT_EQ(image->width, kWidth);
        ASSERT_EQ(image->height, kHeight);
    }
    // The top-left corner carries the panel only while it is shown.
    EXPECT_EQ(before.CountOther(0, 0, 80, 60, kSolid), 0);
    EXPECT_GT(shown.CountOther(0, 0, 80, 60, kSolid), 80 * 60 / 2);
    EXPECT_EQ(hidden.CountOther(0, 0, 80, 60, kSolid), 0);
    // The opposite corner is the game's frame in all three.
    EXPECT_EQ(before.CountOther(kWidth - 80, kHeight - 60, kWidth, kHeight, kSolid), 0);
    EXPECT_EQ(shown.CountOther(kWidth - 80, kHeight - 60, kWidth, kHeight, kSolid), 0);
    EXPECT_EQ(hidden.CountOther(kWidth - 80, kHeight - 60, kWidth, kHeight, kSolid), 0);
}

struct MouseCase {
    const char* name;
    bool shown;
    int x;
    int y;
    bool gameSeesPress;
};

TEST_F(DebugOverlayRun, MousePressesOverTheShownPanelDoNotReachTheGame) {
    const MouseCase cases[] = {
        {"over the shown panel", true, 20, 20, false},
        {"beside the shown panel", true, kWidth - 20, kHeight - 20, true},
        {"where the hidden panel would be", false, 20, 20, true},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool sawPress = false;
        // The mouse is over its place from frame 4 on (ImGui sees where it is when its frame
        // begins), the press is pushed in frame 5 and read by the game in frame 6.
        EXPECT_EQ(Run({{1,
                        [&c] {
                            if (c.shown) {
                                PushKey(SDL_SCANCODE_F1);
                            }
                        }},
                       {3, [&c] { WarpMouse(c.x, c.y); }},
                       {5, [&c] { PushLeftButton(SDL_MOUSEBUTTONDOWN, c.x, c.y); }},
                       {6,
                        [this, &c, &sawPress] {
                            sawPress = app->GetInput().GetMouseButtonDown(cw::MouseButton::Primary);
                            PushLeftButton(SDL_MOUSEBUTTONUP, c.x, c.y);
                        }},
                       {8, PushQuit}}),
                  0);
        EXPECT_EQ(sawPress, c.gameSeesPress);
        // Keys still reach the game in every case: F1 was seen (the game's line was asked
        // for) exactly when the panel was to be shown.
        EXPECT_EQ(!askedAt.empty(), c.shown);
        app.reset();
        askedAt.clear();
    }
}

} // namespace
