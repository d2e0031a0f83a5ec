// Every screen and overlay of the real game, walked at three phone sizes with the game's own
// glyphs: no label is cut or runs off the screen, and no two elements that take presses
// overlap unless one is meant to lie over the other (a modal over the screen it dims).
// A new player and a returning one with long numbers (a late level, a large balance) are
// both walked, since the labels' texts change with the save. Level 1's swipe hand, shown
// to the new player in the run, is drawn over everything, stays in the lower third and is
// at least a fingertip wide on the glass at every window shape, landscape included.
#include "core/EventManager.h"
#include "platform/render/ui/LoadedAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutCheck.h"
#include "ui/GUIManager.h"
#include "ui/GameUiFixture.h"
#include "ui/LevelReward.h"
#include "ui/TutorialHand.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using cwtest::GameUi;

constexpr std::array<cw::Vec2, 3> kScreens{cw::Vec2{540, 960}, cw::Vec2{1080, 1920},
                                           cw::Vec2{720, 1280}};

class LayoutWalk : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        atlas_ = cw::test::LoadedAtlas(&error);
        ASSERT_NE(atlas_, nullptr) << error;
    }

    // Checks the game's canvas at every screen size in its current state.
    void CheckAt(GameUi& game, const std::string& state) {
        cw::Node* node = game.Find("Canvas");
        ASSERT_NE(node, nullptr);
        auto* canvas = node->GetComponent<cw::Canvas>();
        const cw::Vec2 before = canvas->ScreenSize();
        for (const cw::Vec2 screen : kScreens) {
            canvas->SetScreenSize(screen);
            for (const cw::LayoutFinding& finding : cw::CheckLayout(*canvas, atlas_->Measurer())) {
                const std::string where = state + " at " + std::to_string(int(screen.x)) + "x" +
                                          std::to_string(int(screen.y)) + ": " + finding.what;
                findings_.push_back(where);
            }
        }
        canvas->SetScreenSize(before);
    }

    // The swipe hand over its whole sweep, at the phone sizes and at window shapes beyond.
    void CheckHandAt(GameUi& game) {
        cw::Node* node = game.Find("Canvas");
        cw::Node* hand = game.Find("TutorialHand");
        ASSERT_TRUE(node != nullptr && hand != nullptr);
        auto* canvas = node->GetComponent<cw::Canvas>();
        // Drawn last: the canvas's last child holds it, and nothing is drawn after it there.
        cw::Node* last = node->Child(node->ChildCount() - 1);
        ASSERT_EQ(hand->Parent(), last);
        EXPECT_EQ(hand->SiblingIndex(), last->ChildCount() - 1);
        const cw::Vec2 before = canvas->ScreenSize();
        std::vector<cw::Vec2> screens(kScreens.begin(), kScreens.end());
        screens.insert(screens.end(), {cw::Vec2{1920, 1080}, cw::Vec2{360, 640}, {1024, 1024}});
        for (const cw::Vec2 screen : screens) {
            canvas->SetScreenSize(screen);
            const std::string at =
                std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
            cw::UiRect rect = hand->GetComponent<cw::RectTransform>()->WorldRect();
            rect.min.x -= TutorialHand::kSweepHalfWidth;
            rect.max.x += TutorialHand::kSweepHalfWidth;
            const cw::UiRect view = canvas->Rect();
            if (rect.min.x < view.min.x || rect.max.x > view.max.x || rect.min.y < view.min.y ||
                rect.max.y > view.Size().y / 3.0f) {
                findings_.push_back("the swipe hand's sweep leaves the lower third at " + at);
            }
            if (rect.Size().y < canvas->TouchSlop()) {
                findings_.push_back("the swipe hand is smaller than a fingertip at " + at);
            }
        }
        canvas->SetScreenSize(before);
        ++handChecks_;
    }

    // Main screen, settings, the shop on each tab, the run's HUD, the completed screen (as
    // it opens and with its pay counted up to `cubes` cubes' worth at degree 11) and the
    // failed screen.
    void WalkEveryScreen(GameUi& game, std::int32_t cubes = 0) {
        CheckAt(game, "main");
        game.Click("SettingsButton");
        ASSERT_TRUE(game.Shown("SettingsPanel"));
        CheckAt(game, "settings");
        game.Click("SettingsCloseButton");
        game.Click("ShopButton");
        ASSERT_TRUE(game.Shown("ShopPanel"));
        for (const char* tab : {"DefaultTab", "EpicTab", "GorgeousTab"}) {
            game.Click(tab);
            CheckAt(game, std::string("shop, ") + tab);
        }
        game.Click("BackButton");
        ASSERT_FALSE(game.Shown("ShopPanel"));
        game.Click("BigTapToPlayButton");
        ASSERT_TRUE(game.Shown("InGameUI"));
        game.StepSeconds(6.0);
        CheckAt(game, "run");
        if (game.Shown("TutorialHand")) {
            CheckHandAt(game);
        }
        game.GetModel().inGameCollection.cubeCount = cubes;
        game.GetModel().multipliers.successMultiplier = 11;
        EventManager::LevelCompleted(11);
        ASSERT_TRUE(game.StepUntil([&] { return game.Shown("LevelCompleted"); }, 3.0));
        CheckAt(game, "completed");
        game.StepSeconds(LevelReward::kCountSeconds + 0.2);
        EXPECT_EQ(game.Text("MoneyEarned"),
                  "+" + std::to_string(game.GetModel().CalculateObtainedMoney()));
        CheckAt(game, "completed, pay counted");
        // No rule of the game opens the failed screen; it is laid out all the same.
        game.Find("LevelCompleted")->SetActive(false);
        GameManager::instance->gUIManager->OpenLevelFailed();
        ASSERT_TRUE(game.Shown("LevelFailed"));
        CheckAt(game, "failed");
    }

    const cw::GlyphAtlas* atlas_ = nullptr;
    std::vector<std::string> findings_;
    int handChecks_ = 0;
};

TEST_F(LayoutWalk, ANewPlayersScreensFitAtEveryPhoneSize) {
    GameUi game;
    WalkEveryScreen(game);
    EXPECT_TRUE(findings_.empty()) << testing::PrintToString(findings_);
    EXPECT_EQ(handChecks_, 1) << "the new player's run shows the swipe hand";
}

TEST_F(LayoutWalk, AReturningPlayersLongNumbersFitToo) {
    GameUi game(
        {{"level", 1234}, {"money_amount", 987654321}, {"income_mult", 9}, {"free_cube", 9}});
    EXPECT_EQ(game.Text("LevelText"), "LEVEL 1234");
    // A pay beyond the largest amount is paid as the largest: "+2147483647", the widest.
    WalkEveryScreen(game, 2000000000);
    EXPECT_EQ(game.Text("MoneyEarned"), "+2147483647");
    EXPECT_TRUE(findings_.empty()) << testing::PrintToString(findings_);
}

} // namespace
