// The meta game through the real screens: a shop purchase paid by the screens, selected,
// loaded onto the cubes and kept across a restart; an owned series chosen for free; and
// the settings switches reaching the audio sources, the haptics and the save.
#include "feedback/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/World.h"
#include "platform/services/Haptics.h"
#include "platform/tween/TweenManager.h"
#include "ui/ButtonSpec.h"
#include "ui/GameUiFixture.h"
#include "ui/MaterialManager.h"
#include "ui/ShopCell.h"

#include <gtest/gtest.h>

namespace {

using cwtest::GameUi;
using qv::tarn::globalDefines::ShopItemType;

ShopItemType StateOf(GameUi& game, const char* cell) {
    return game.Find(cell)->GetComponent<ShopCell>()->buttonSpec->ButtonType();
}

std::string LoadedSeries(GameUi& game) {
    const auto* manager = game.Find("MaterialManager")->GetComponent<MaterialManager>();
    const auto& list = manager->GetMaterials();
    return list && !list->empty() && list->front() ? list->front()->Name() : "<none>";
}

TEST(MetaGame, ABoughtSeriesIsPaidOnceSelectedLoadedAndKept) {
    cwtest::TempDir dir;
    {
        GameUi game({{"money_amount", 800}}, 7, dir.Path());
        game.StepSeconds(1.2); // the stored selection loads a second after the start
        EXPECT_EQ(LoadedSeries(game).rfind("Default", 0), 0u) << LoadedSeries(game);
        game.Click("ShopButton");
        game.Step(); // the shop starts up before its first frame
        EXPECT_EQ(StateOf(game, "DefaultCell0"), ShopItemType::Selected);
        EXPECT_EQ(StateOf(game, "DefaultCell1"), ShopItemType::Purchasable);
        EXPECT_EQ(game.Text("DefaultCell1"), "Nature");
        game.Click("DefaultCell1");
        EXPECT_EQ(game.Text("MoneyAmount"), "300");
        EXPECT_EQ(StateOf(game, "DefaultCell1"), ShopItemType::Selected);
        EXPECT_EQ(StateOf(game, "DefaultCell0"), ShopItemType::Hold);
        EXPECT_EQ(LoadedSeries(game).rfind("Nature", 0), 0u) << LoadedSeries(game);
        // Clicking the selected cell again changes nothing and costs nothing.
        game.Click("DefaultCell1");
        EXPECT_EQ(game.Text("MoneyAmount"), "300");
        // An Epic series at 750 is out of reach with 300.
        game.Click("EpicTab");
        game.Click("EpicCell1");
        EXPECT_EQ(StateOf(game, "EpicCell1"), ShopItemType::Purchasable);
        EXPECT_EQ(game.Text("MoneyAmount"), "300");
        EXPECT_EQ(game.App().GetStore().GetInt("selected_mat_index"), 11);
    }
    GameUi again({}, 7, dir.Path());
    again.StepSeconds(1.2);
    EXPECT_EQ(again.Text("MoneyAmount"), "300");
    EXPECT_EQ(LoadedSeries(again).rfind("Nature", 0), 0u) << LoadedSeries(again);
    again.Click("ShopButton");
    again.Step();
    EXPECT_EQ(StateOf(again, "DefaultCell1"), ShopItemType::Selected);
    EXPECT_EQ(StateOf(again, "DefaultCell0"), ShopItemType::Hold);
    // Going back to the owned first series is free, even with the money spent.
    again.Click("DefaultCell0");
    EXPECT_EQ(again.Text("MoneyAmount"), "300");
    EXPECT_EQ(StateOf(again, "DefaultCell0"), ShopItemType::Selected);
    EXPECT_EQ(StateOf(again, "DefaultCell1"), ShopItemType::Hold);
    EXPECT_EQ(again.App().GetStore().GetInt("selected_mat_index"), 0);
}

TEST(MetaGame, TheSettingsSwitchesReachTheSourcesTheHapticsAndTheSave) {
    cwtest::TempDir dir;
    {
        GameUi game({}, 7, dir.Path());
        const auto* audio = game.Find("AudioManager")->GetComponent<AudioManager>();
        ASSERT_FALSE(audio->Sources().empty());
        EXPECT_TRUE(game.App().GetHaptics().Enabled());
        game.Click("SettingsButton");
        EXPECT_TRUE(game.Shown("SettingsPanel"));
        game.Click("SoundToggle");
        for (const cw::AudioSource* source : audio->Sources()) {
            EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
        }
        game.Click("HapticToggle");
        EXPECT_FALSE(game.App().GetHaptics().Enabled());
        EXPECT_EQ(game.App().GetStore().GetInt("sound"), 0);
        EXPECT_EQ(game.App().GetStore().GetInt("haptic"), 0);
        game.Click("SettingsCloseButton");
        EXPECT_FALSE(game.Shown("SettingsPanel"));
    }
    GameUi again({}, 7, dir.Path());
    const auto* audio = again.Find("AudioManager")->GetComponent<AudioManager>();
    for (const cw::AudioSource* source : audio->Sources()) {
        EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
    }
    EXPECT_FALSE(again.App().GetHaptics().Enabled());
    again.Click("SettingsButton");
    again.Click("SoundToggle");
    for (const cw::AudioSource* source : audio->Sources()) {
        EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    }
    EXPECT_EQ(again.App().GetStore().GetInt("sound"), 1);
}

} // namespace
