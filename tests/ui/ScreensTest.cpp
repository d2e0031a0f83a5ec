// The screens of the real game, driven through clicks: the main screen of a new player,
// the run's HUD and cube counter, the completed screen and its claim buttons, the shop
// overlay's page order and the hint line; taps that must not leak from one screen to the
// next or beside a button, and no steering before the run.
#include "core/EventManager.h"
#include "feedback/AudioManager.h"
#include "levelend/Player.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/runtime/Node.h"
#include "stack/StackObject.h"
#include "support/RunCounter.h"
#include "ui/GUIManager.h"
#include "ui/GameUiFixture.h"

#include <gtest/gtest.h>

namespace {

using cwtest::GameUi;
using cwtest::RunCounter;

// The centre of an element in screen pixels.
cw::Vec2 ScreenCentre(GameUi& game, const char* name) {
    const cw::Node* node = game.Find(name);
    EXPECT_NE(node, nullptr) << name;
    if (node == nullptr) {
        return cw::Vec2{0.0f};
    }
    return node->GetComponentInParent<cw::Canvas>()->CanvasToScreen(
        node->GetComponent<cw::RectTransform>()->WorldRect().Center());
}

// A press and a release at a screen point, one frame each, by the mouse or a finger.
void Tap(GameUi& game, cw::Vec2 at, bool finger) {
    cw::InputSource& source = game.App().GetInput().Source();
    if (finger) {
        source.FingerDown(3, at);
    } else {
        source.MouseMove(at);
        source.MouseDown(cw::MouseButton::Primary, at);
    }
    game.Step();
    if (finger) {
        source.FingerUp(3, at);
    } else {
        source.MouseUp(cw::MouseButton::Primary, at);
    }
    game.Step();
}

// The run's avatar's sideways position.
float AvatarX() {
    const Player* player = GameManager::instance->player.Get();
    EXPECT_NE(player, nullptr);
    return player != nullptr ? player->GetNode().Position().x : 0.0f;
}

TEST(Screens, ANewPlayerSeesLevelOneNoMoneyAndUpgradesOutOfReach) {
    GameUi game;
    EXPECT_EQ(game.Text("LevelText"), "LEVEL 1");
    EXPECT_EQ(game.Text("MoneyAmount"), "0");
    EXPECT_EQ(game.Text("versionTxt"), "v " + cw::Application::Version());
    EXPECT_EQ(game.Text("IncomeMultiplierTxt"), "x1.1");
    EXPECT_EQ(game.Text("IncomeMultiplierPriceTxt"), "150");
    EXPECT_EQ(game.Text("FreeCubeTxt"), "2");
    EXPECT_EQ(game.Text("FreeCubePriceTxt"), "150");
    EXPECT_FALSE(game.Interactable("IncomeMultiplierPanel"));
    EXPECT_FALSE(game.Interactable("FreeCubePanel"));
    EXPECT_TRUE(game.Shown("BigTapToPlayButton"));
    for (const char* hidden : {"InGameUI", "CubePanel", "LevelCompleted", "LevelFailed",
                               "ShopPanel", "SettingsPanel", "HintText", "shopPlatform"}) {
        EXPECT_FALSE(game.Shown(hidden)) << hidden;
    }
}

TEST(Screens, TapToPlayShowsTheHudAndTheCounterFeedsTheModel) {
    GameUi game;
    game.Click("BigTapToPlayButton");
    EXPECT_FALSE(game.Shown("mainUI"));
    EXPECT_TRUE(game.Shown("InGameUI"));
    EXPECT_TRUE(game.Shown("CubePanel"));
    EXPECT_FALSE(game.Shown("BigTapToPlayButton"));
    // The run picks up the cube in front of the avatar and the first row.
    ASSERT_TRUE(game.StepUntil([&] { return game.Text("cubeCount") != "0"; }, 20.0));
    game.StepSeconds(3.0);
    EXPECT_EQ(game.Text("cubeCount"), std::to_string(game.GetModel().inGameCollection.cubeCount));
    // The progress bar is fed during the run.
    const cw::Node* fill = game.Find("ProgressFill");
    ASSERT_NE(fill, nullptr);
    EXPECT_GT(fill->GetComponent<cw::Image>()->FillAmount(), 0.0f);
}

TEST(Screens, TheMainPanelStartsTheRunToo) {
    GameUi game;
    game.Click("MainPanel");
    EXPECT_TRUE(game.Shown("InGameUI"));
    EXPECT_FALSE(game.Shown("mainUI"));
    ASSERT_TRUE(game.StepUntil([&] { return game.Text("cubeCount") != "0"; }, 20.0));
}

// The screens count a stacked cube before the audio manager reads the count, so the first
// cube of every run is silent and every later one sounds.
class StackedSoundProbe final : public cw::Component {
public:
    const AudioManager* audio = nullptr;
    std::vector<bool> sounded;

    void OnActivate() override {
        EventManager::onObjectStacked.Subscribe(this, &StackedSoundProbe::OnStacked);
    }
    void OnDeactivate() override {
        EventManager::onObjectStacked.Unsubscribe(this, &StackedSoundProbe::OnStacked);
    }
    void OnStacked(qv::tarn::globalDefines::StackObject& /*cube*/) {
        const auto& clip =
            audio->audioClips[static_cast<std::size_t>(AudioManager::Clips::AddToStack)];
        bool playing = false;
        for (const cw::AudioSource* source : audio->Sources()) {
            playing = playing || (source->Clip() == clip && source->IsPlaying());
        }
        sounded.push_back(playing);
    }
};

TEST(Screens, TheFirstCubeOfARunIsSilentAndLaterOnesSound) {
    GameUi game;
    cw::Node* audioNode = game.Find("AudioManager");
    ASSERT_NE(audioNode, nullptr);
    auto& probe = game.World().ActiveScene()->CreateNode("probe").AddComponent<StackedSoundProbe>();
    probe.audio = audioNode->GetComponent<AudioManager>();
    game.Click("BigTapToPlayButton");
    ASSERT_TRUE(game.StepUntil([&] { return probe.sounded.size() >= 3; }, 40.0));
    EXPECT_FALSE(probe.sounded[0]);
    EXPECT_TRUE(probe.sounded[1]);
    EXPECT_TRUE(probe.sounded[2]);
}

TEST(Screens, TheCompletedScreenComesOneAndAHalfSecondsAfterTheClimb) {
    GameUi game;
    game.Click("BigTapToPlayButton");
    game.StepSeconds(0.5);
    EventManager::LevelCompleted(4);
    EXPECT_FALSE(game.Shown("InGameUI"));
    EXPECT_FALSE(game.Shown("CubePanel"));
    game.StepSeconds(1.4);
    EXPECT_FALSE(game.Shown("LevelCompleted"));
    game.StepSeconds(0.2);
    EXPECT_TRUE(game.Shown("LevelCompleted"));
}

TEST(Screens, BothClaimButtonsAdvanceOneLevelEvenWhenPressedTogether) {
    GameUi game;
    game.Click("BigTapToPlayButton");
    EventManager::LevelCompleted(4);
    ASSERT_TRUE(game.StepUntil([&] { return game.Shown("LevelCompleted"); }, 3.0));
    // The mouse on one button and a finger on the other, released in the same frame.
    auto centre = [&](const char* name) {
        cw::Node* node = game.Find(name);
        return node->GetComponentInParent<cw::Canvas>()->CanvasToScreen(
            node->GetComponent<cw::RectTransform>()->WorldRect().Center());
    };
    const cw::Vec2 fix = centre("ClaimFixButton");
    const cw::Vec2 more = centre("ClaimMoreButton");
    cw::InputSource& source = game.App().GetInput().Source();
    source.MouseMove(fix);
    source.MouseDown(cw::MouseButton::Primary, fix);
    source.FingerDown(0, more);
    game.Step();
    source.MouseUp(cw::MouseButton::Primary, fix);
    source.FingerUp(0, more);
    game.Step();
    ASSERT_TRUE(game.StepUntil([&] { return game.Text("LevelText") == "LEVEL 2"; }, 5.0));
    EXPECT_EQ(game.App().GetStore().GetInt("level"), 2);
}

TEST(Screens, ADoubleTapOnClaimNeverStartsTheNextRun) {
    // The second tap lands on the reloaded scene's main screen, where TAP TO PLAY lies
    // under CLAIM, between one frame and a quarter of a second after the first.
    for (const bool finger : {false, true}) {
        for (const int gapFrames : {0, 1, 4, 7}) {
            SCOPED_TRACE((finger ? "finger, " : "mouse, ") + std::to_string(gapFrames) +
                         " frames apart");
            GameUi game;
            game.Click("BigTapToPlayButton");
            EventManager::LevelCompleted(4);
            ASSERT_TRUE(game.StepUntil([&] { return game.Shown("LevelCompleted"); }, 3.0));
            game.StepSeconds(0.5);
            const cw::Vec2 claim = ScreenCentre(game, "ClaimFixButton");
            RunCounter started;
            Tap(game, claim, finger);
            for (int frame = 0; frame < gapFrames; ++frame) {
                game.Step();
            }
            Tap(game, claim, finger);
            ASSERT_TRUE(game.StepUntil([&] { return game.Text("LevelText") == "LEVEL 2"; }, 5.0));
            game.StepSeconds(1.0);
            EXPECT_EQ(started.runs, 0);
            EXPECT_TRUE(game.Shown("mainUI"));
            EXPECT_TRUE(game.Shown("BigTapToPlayButton"));
            EXPECT_FALSE(game.Shown("InGameUI"));
            EXPECT_EQ(game.App().GetStore().GetInt("level"), 2);
            // The new main screen then takes a tap as usual.
            Tap(game, ScreenCentre(game, "BigTapToPlayButton"), finger);
            EXPECT_EQ(started.runs, 1);
            EXPECT_TRUE(game.Shown("InGameUI"));
        }
    }
}

TEST(Screens, InLandscapeATapJustBesideTheSettingsButtonOpensTheSettings) {
    struct Case {
        std::string name;
        float rightOfEdge; // canvas units right of the settings button's right edge
        bool settings;
    };
    // Landscape scales the canvas by 0.5625, so a finger's width is 226 canvas units.
    const std::vector<Case> cases = {
        {"touching its edge", 1.0f, true},
        {"180 units (6 mm on a phone) beside it", 180.0f, true},
        {"320 units (11 mm) away: farther than a finger", 320.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameUi game;
        game.App().GetInput().Source().ScreenResize(1920, 1080);
        game.StepSeconds(0.5);
        RunCounter started;
        const cw::Node* settings = game.Find("SettingsButton");
        ASSERT_NE(settings, nullptr);
        const auto* canvas = settings->GetComponentInParent<cw::Canvas>();
        ASSERT_FLOAT_EQ(canvas->ScaleFactor(), 0.5625f);
        const cw::UiRect rect = settings->GetComponent<cw::RectTransform>()->WorldRect();
        const cw::Vec2 beside{rect.max.x + c.rightOfEdge, rect.Center().y};
        Tap(game, canvas->CanvasToScreen(beside), true);
        EXPECT_EQ(game.Shown("SettingsPanel"), c.settings);
        EXPECT_EQ(started.runs, c.settings ? 0 : 1);
        EXPECT_EQ(game.Shown("mainUI"), c.settings);
    }
}

TEST(Screens, NeitherKeysNorDragsSteerBeforeTheRunStarts) {
    GameUi game;
    const float start = AvatarX();
    cw::InputSource& source = game.App().GetInput().Source();
    // A finger's and the mouse's drag across the settings overlay, on the dimmed screen
    // above its window (no button within reach there).
    game.Click("SettingsButton");
    ASSERT_TRUE(game.Shown("SettingsPanel"));
    for (const bool finger : {true, false}) {
        const cw::Vec2 from{540.0f, 1600.0f};
        finger ? source.FingerDown(1, from) : source.MouseDown(cw::MouseButton::Primary, from);
        for (int frame = 1; frame <= 10; ++frame) {
            game.Step();
            const cw::Vec2 at = from + cw::Vec2{40.0f * static_cast<float>(frame), 0.0f};
            finger ? source.FingerMove(1, at) : source.MouseMove(at);
        }
        finger ? source.FingerUp(1, from) : source.MouseUp(cw::MouseButton::Primary, from);
        game.Step();
        ASSERT_TRUE(game.Shown("SettingsPanel"));
    }
    game.Click("SettingsCloseButton");
    EXPECT_EQ(AvatarX(), start);
    // The arrow keys on the main screen, held for half a second.
    source.KeyDown(cw::Key::Right);
    game.StepSeconds(0.5);
    source.KeyUp(cw::Key::Right);
    game.Step();
    EXPECT_EQ(AvatarX(), start);
    EXPECT_FALSE(game.Shown("InGameUI"));

    // Once the run is on, the same key steers.
    game.Click("BigTapToPlayButton");
    ASSERT_TRUE(game.Shown("InGameUI"));
    source.KeyDown(cw::Key::Right);
    game.StepSeconds(0.3);
    source.KeyUp(cw::Key::Right);
    EXPECT_GT(AvatarX(), start + 1.0f);
}

TEST(Screens, TheShopOpensOnItsFirstPageAndClosingShowsTheLevelAgain) {
    GameUi game;
    game.Click("ShopButton");
    EXPECT_TRUE(game.Shown("ShopPanel"));
    EXPECT_TRUE(game.Shown("shopPlatform"));
    EXPECT_FALSE(game.Shown("LevelText"));
    auto onTop = [&](const char* page) {
        const cw::Node* node = game.Find(page);
        return node->SiblingIndex() + 1 == node->Parent()->ChildCount();
    };
    EXPECT_TRUE(onTop("DefaultPage"));
    game.Click("GorgeousTab");
    EXPECT_TRUE(onTop("GorgeousPage"));
    game.Click("BackButton");
    EXPECT_FALSE(game.Shown("ShopPanel"));
    EXPECT_FALSE(game.Shown("shopPlatform"));
    EXPECT_TRUE(game.Shown("LevelText"));
    EXPECT_TRUE(game.Shown("mainUI"));
    game.Click("ShopButton");
    EXPECT_TRUE(onTop("DefaultPage"));
}

TEST(Screens, AHintShownTwiceGoesAtTheFirstOnesTime) {
    GameUi game;
    GUIManager* screens = GameManager::instance->gUIManager.Get();
    ASSERT_NE(screens, nullptr);
    screens->FalseChoiceCallBack("first");
    game.StepSeconds(1.0);
    screens->FalseChoiceCallBack("second");
    EXPECT_EQ(game.Text("HintText"), "second");
    game.StepSeconds(0.6);
    EXPECT_FALSE(game.Shown("HintText"));
    EXPECT_EQ(game.Text("HintText"), "");
}

} // namespace
