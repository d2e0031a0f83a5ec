// The settings overlay: what a player finds on opening it, what a click on a toggle
// changes (the look, the event, the stored value) and what closing and reopening keep.
// Clicks go through the real path: input, the canvas's event system, the toggle's
// button, the toggle, the manager, the settings events and the player model.
#include "ui/SettingsManager.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "support/TempDir.h"
#include "support/UiDriver.h"
#include "ui/ToggleButtonTarn.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;
// RGB (6, 4, 86) out of 255, opaque; and the grey of a setting that is off.
const cw::Vec4 kDarkBlue{6.0f / 255.0f, 4.0f / 255.0f, 86.0f / 255.0f, 1.0f};
const cw::Vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

void ExpectColor(const cw::Vec4& actual, const cw::Vec4& expected, const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << what << " channel " << i;
    }
}

cw::SharedSprite MakeSprite(const std::string& name) {
    return std::make_shared<const cw::Sprite>(name, 4, 4);
}

// What the settings events carried, in order.
struct Heard {
    std::vector<bool> sound;
    std::vector<bool> music;
    std::vector<bool> haptic;

    Heard() {
        SettingsEvents::onSoundToggle.Subscribe(this, &Heard::OnSound);
        SettingsEvents::onMusicToggle.Subscribe(this, &Heard::OnMusic);
        SettingsEvents::onHapticToggle.Subscribe(this, &Heard::OnHaptic);
    }
    ~Heard() {
        SettingsEvents::onSoundToggle.Unsubscribe(this, &Heard::OnSound);
        SettingsEvents::onMusicToggle.Unsubscribe(this, &Heard::OnMusic);
        SettingsEvents::onHapticToggle.Unsubscribe(this, &Heard::OnHaptic);
    }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;

    void OnSound(bool on) { sound.push_back(on); }
    void OnMusic(bool on) { music.push_back(on); }
    void OnHaptic(bool on) { haptic.push_back(on); }
};

// A canvas with the settings overlay, hidden as the game scene starts it, over a game
// manager whose model reads a save in a temporary folder. Images 0..2 are the icons of
// sound, music and haptics; images 3..5 are the toggles' own switch images.
struct SettingsWorld {
    cwtest::TempDir dir;
    std::unique_ptr<cw::Store> store;
    cw::Random random{1};
    cw::Input input;
    std::unique_ptr<cw::World> world;
    std::unique_ptr<cwtest::UiDriver> ui;
    cw::Node* overlay = nullptr;
    SettingsManager* manager = nullptr;
    std::array<cw::Node*, 3> toggles{};
    std::array<cw::Image*, 6> images{};
    cw::Text* soundText = nullptr;
    cw::Text* hapticText = nullptr;
    cw::Node* close = nullptr;
    std::vector<cw::SharedSprite> on;
    std::vector<cw::SharedSprite> off;
    // The look the scene gives the music images.
    cw::SharedSprite authoredMusicIcon = MakeSprite("authored icon");
    cw::SharedSprite authoredMusicSwitch = MakeSprite("authored switch");

    // saved: the keys the save holds before the game starts (none for a new player).
    explicit SettingsWorld(const std::vector<std::pair<const char*, int>>& saved = {}) {
        store = std::make_unique<cw::Store>(cw::Store::FileIn(dir.Path()));
        for (const auto& [key, value] : saved) {
            store->SetInt(key, value);
        }
        store->Save();
        for (int i = 0; i < 6; ++i) {
            on.push_back(MakeSprite("on " + std::to_string(i)));
            off.push_back(MakeSprite("off " + std::to_string(i)));
        }
        Start();
    }

    ~SettingsWorld() { Stop(); }
    SettingsWorld(const SettingsWorld&) = delete;
    SettingsWorld& operator=(const SettingsWorld&) = delete;

    // The game manager (with its model) and the hidden overlay in a new world.
    void Start() {
        world = std::make_unique<cw::World>(random);
        cw::Services services;
        services.store = store.get();
        services.input = &input;
        world->SetServices(services);
        ui = std::make_unique<cwtest::UiDriver>(*world, input, kFrame);
        world->CreateNode("game manager").AddComponent<GameManager>();
        Build();
    }
    void Stop() {
        ui.reset();
        world.reset(); // the model flushes into the store as it goes
    }
    // Quits and starts again over the save file.
    void Restart() {
        Stop();
        store.reset();
        store = std::make_unique<cw::Store>(cw::Store::FileIn(dir.Path()));
        Start();
    }

    void Build() {
        cw::Node& canvasNode = world->CreateNode("Canvas");
        canvasNode.AddComponent<cw::Canvas>();
        canvasNode.AddComponent<cw::UiEventSystem>();

        overlay = &canvasNode.CreateChild("SettingsPanel");
        // Hidden before anything is added: the hooks then run when it is opened.
        overlay->SetActive(false);
        overlay->AddComponent<cw::RectTransform>().Stretch();
        overlay->AddComponent<cw::Image>();

        cw::Node& managerNode = overlay->CreateChild("Settings");
        manager = &managerNode.AddComponent<SettingsManager>();

        const std::array<SettingsType, 3> types{SettingsType::Sound, SettingsType::Music,
                                                SettingsType::Haptic};
        for (std::size_t t = 0; t < 3; ++t) {
            const float y = 1400.0f - 300.0f * static_cast<float>(t);
            cw::Node& icon = overlay->CreateChild("Icon" + std::to_string(t));
            Place(icon, {300.0f, y});
            images[t] = &icon.AddComponent<cw::Image>();
            images[t]->raycastTarget = false;

            cw::Node& toggle = overlay->CreateChild("Toggle" + std::to_string(t));
            Place(toggle, {700.0f, y});
            images[t + 3] = &toggle.AddComponent<cw::Image>();
            toggle.AddComponent<cw::Button>();
            toggle.AddComponent<ToggleButtonTarn>().settingsType = types[t];
            toggles[t] = &toggle;
            manager->toggleButtonTarns.push_back(toggle.GetComponent<ToggleButtonTarn>());
        }
        images[1]->SetSprite(authoredMusicIcon);
        images[4]->SetSprite(authoredMusicSwitch);
        soundText = &overlay->CreateChild("SoundText").AddComponent<cw::Text>("SOUND");
        hapticText = &overlay->CreateChild("HapticText").AddComponent<cw::Text>("HAPTIC");

        close = &overlay->CreateChild("CloseButton");
        Place(*close, {900.0f, 1700.0f});
        close->AddComponent<cw::Image>();
        close->AddComponent<cw::Button>().AddListener([this] { manager->CloseSettingsPanel(); });

        manager->settingsImages.assign(images.begin(), images.end());
        manager->onSprites = on;
        manager->offSprites = off;
        manager->settingsTexts = {soundText, nullptr, hapticText};
    }

    static void Place(cw::Node& node, cw::Vec2 centre) {
        auto& rect = node.AddComponent<cw::RectTransform>();
        rect.SetAnchor(cw::Vec2{0.0f});
        rect.sizeDelta = cw::Vec2{200.0f, 150.0f};
        rect.anchoredPosition = centre;
    }

    Model& model() { return *GameManager::instance->model; }

    // Opens the overlay as the screens' settings button does; its first frame follows.
    void Open() {
        overlay->SetActive(true);
        ui->Step();
    }
    void Click(SettingsType type) { ui->Click(*toggles[static_cast<std::size_t>(type)]); }

    // Which sprites images t and t + 3 show: "on", "off" or something else.
    std::string Look(SettingsType type) const {
        const auto t = static_cast<std::size_t>(type);
        const auto& a = images[t]->GetSprite();
        const auto& b = images[t + 3]->GetSprite();
        if (a == on[t] && b == on[t + 3]) {
            return "on";
        }
        if (a == off[t] && b == off[t + 3]) {
            return "off";
        }
        return (a ? a->Name() : "none") + " / " + (b ? b->Name() : "none");
    }
};

// ---- opening ---------------------------------------------------------------------------

TEST(SettingsOverlay, ANewPlayerFindsSoundAndHapticsOnInDarkBlue) {
    SettingsWorld w;
    w.Open();
    EXPECT_TRUE(w.manager->IsSoundOn());
    EXPECT_TRUE(w.manager->IsHapticOn());
    EXPECT_EQ(w.Look(SettingsType::Sound), "on");
    EXPECT_EQ(w.Look(SettingsType::Haptic), "on");
    ExpectColor(w.soundText->color, kDarkBlue, "sound text");
    ExpectColor(w.hapticText->color, kDarkBlue, "haptic text");
    // Music is not read from anywhere: off, with the look the scene gave it.
    EXPECT_FALSE(w.manager->IsMusicOn());
    EXPECT_EQ(w.Look(SettingsType::Music), "authored icon / authored switch");
}

struct StoredCase {
    int sound;
    int haptic;
};

class SettingsStoredLook : public testing::TestWithParam<StoredCase> {};

TEST_P(SettingsStoredLook, OpeningShowsTheStoredSwitches) {
    const StoredCase c = GetParam();
    SettingsWorld w({{"sound", c.sound}, {"haptic", c.haptic}});
    w.Open();
    EXPECT_EQ(w.manager->IsSoundOn(), c.sound == 1);
    EXPECT_EQ(w.manager->IsHapticOn(), c.haptic == 1);
    EXPECT_EQ(w.Look(SettingsType::Sound), c.sound == 1 ? "on" : "off");
    EXPECT_EQ(w.Look(SettingsType::Haptic), c.haptic == 1 ? "on" : "off");
    ExpectColor(w.soundText->color, c.sound == 1 ? kDarkBlue : kGrey, "sound text");
    ExpectColor(w.hapticText->color, c.haptic == 1 ? kDarkBlue : kGrey, "haptic text");
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsStoredLook,
                         testing::Values(StoredCase{0, 1}, StoredCase{1, 0}, StoredCase{0, 0}));

// ---- toggling ----------------------------------------------------------------------------

TEST(SettingsOverlay, SwitchingSoundOffStoresZeroAndSurvivesARestart) {
    const Heard heard;
    SettingsWorld w;
    w.Open();
    w.Click(SettingsType::Sound);

    EXPECT_FALSE(w.manager->IsSoundOn());
    EXPECT_EQ(w.Look(SettingsType::Sound), "off");
    ExpectColor(w.soundText->color, kGrey, "sound text");
    EXPECT_EQ(heard.sound, std::vector<bool>{false});
    EXPECT_TRUE(heard.haptic.empty());
    EXPECT_EQ(w.model().settings.isSoundOn, 0);
    EXPECT_EQ(w.store->GetInt("sound", -1), 0);
    EXPECT_EQ(w.store->GetInt("haptic", -1), 1);
    // A model built afresh from the same store reads the switch off.
    EXPECT_EQ(Model(*w.store).settings.isSoundOn, 0);

    // A restart: a new store over the save file, a new game manager and overlay.
    w.Restart();
    w.Open();
    EXPECT_FALSE(w.manager->IsSoundOn());
    EXPECT_TRUE(w.manager->IsHapticOn());
    EXPECT_EQ(w.Look(SettingsType::Sound), "off");
    ExpectColor(w.soundText->color, kGrey, "sound text");
}

class SettingsDoubleClick : public testing::TestWithParam<SettingsType> {};

TEST_P(SettingsDoubleClick, TwoQuickClicksRestoreTheFirstStateAndStoreItAgain) {
    const SettingsType type = GetParam();
    const char* key = type == SettingsType::Sound ? "sound" : "haptic";
    const Heard heard;
    SettingsWorld w;
    w.Open();
    w.Click(type);
    w.Click(type);

    const bool on = type == SettingsType::Sound ? w.manager->IsSoundOn() : w.manager->IsHapticOn();
    EXPECT_TRUE(on);
    EXPECT_EQ(w.Look(type), "on");
    const auto& carried = type == SettingsType::Sound ? heard.sound : heard.haptic;
    EXPECT_EQ(carried, (std::vector<bool>{false, true}));
    EXPECT_EQ(w.store->GetInt(key, -1), 1);
    EXPECT_EQ(cw::Store(cw::Store::FileIn(w.dir.Path())).GetInt(key, -1), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsDoubleClick,
                         testing::Values(SettingsType::Sound, SettingsType::Haptic));

TEST(SettingsOverlay, TheFirstMusicClickShowsTheOnSpritesAndChangesNothingElse) {
    const Heard heard;
    const cw::LogCapture log;
    SettingsWorld w;
    w.Open();
    w.Click(SettingsType::Music);

    EXPECT_TRUE(w.manager->IsMusicOn());
    EXPECT_EQ(w.Look(SettingsType::Music), "on");
    EXPECT_EQ(heard.music, std::vector<bool>{true});
    EXPECT_TRUE(heard.sound.empty());
    EXPECT_TRUE(heard.haptic.empty());
    EXPECT_EQ(w.Look(SettingsType::Sound), "on");
    EXPECT_EQ(w.Look(SettingsType::Haptic), "on");
    ExpectColor(w.soundText->color, kDarkBlue, "sound text");
    ExpectColor(w.hapticText->color, kDarkBlue, "haptic text");
    EXPECT_FALSE(w.store->HasKey("music"));
    // Music has no text: the empty entry 1 is not a configuration error.
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "SettingsManager"), 0);

    w.Click(SettingsType::Music);
    EXPECT_EQ(w.Look(SettingsType::Music), "off");
    EXPECT_EQ(heard.music, (std::vector<bool>{true, false}));
}

TEST(SettingsOverlay, WritingAPropertyShowsTheStateWithoutAnnouncingIt) {
    const Heard heard;
    SettingsWorld w;
    w.Open();
    w.manager->SetIsHapticOn(false);
    EXPECT_FALSE(w.manager->IsHapticOn());
    EXPECT_EQ(w.Look(SettingsType::Haptic), "off");
    ExpectColor(w.hapticText->color, kGrey, "haptic text");
    EXPECT_TRUE(heard.haptic.empty());
    EXPECT_EQ(w.store->GetInt("haptic", -1), 1);
    // The next click flips from the written state.
    w.Click(SettingsType::Haptic);
    EXPECT_EQ(heard.haptic, std::vector<bool>{true});
}

TEST(SettingsOverlay, AToggleOfAnUnknownSettingDoesNothing) {
    const Heard heard;
    SettingsWorld w;
    w.Open();
    auto& toggle = *w.toggles[0]->GetComponent<ToggleButtonTarn>();
    toggle.settingsType = static_cast<SettingsType>(7);
    w.Click(SettingsType::Sound);
    EXPECT_TRUE(w.manager->IsSoundOn());
    EXPECT_TRUE(heard.sound.empty() && heard.music.empty() && heard.haptic.empty());
    EXPECT_EQ(w.Look(SettingsType::Sound), "on");
}

// ---- closing and reopening -----------------------------------------------------------------

TEST(SettingsOverlay, CloseHidesTheOverlayAndReopeningShowsTheStatesAsLastSet) {
    const Heard heard;
    SettingsWorld w;
    w.Open();
    w.Click(SettingsType::Sound);
    w.Click(SettingsType::Music);
    w.ui->Click(*w.close);

    EXPECT_FALSE(w.overlay->ActiveSelf());
    EXPECT_FALSE(w.manager->IsActiveAndEnabled());
    // Closed, the model no longer listens and the toggles no longer report.
    SettingsEvents::onSoundToggle.Raise(true);
    EXPECT_EQ(w.store->GetInt("sound", -1), 0);
    w.toggles[2]->GetComponent<cw::Button>()->Invoke();
    EXPECT_TRUE(w.manager->IsHapticOn());
    EXPECT_TRUE(heard.haptic.empty());

    w.Open();
    EXPECT_EQ(w.Look(SettingsType::Sound), "off");
    EXPECT_EQ(w.Look(SettingsType::Music), "on");
    EXPECT_EQ(w.Look(SettingsType::Haptic), "on");
    ExpectColor(w.soundText->color, kGrey, "sound text");
    // Reopened, everything is attached once again, not twice.
    EXPECT_EQ(SettingsEvents::onSoundToggle.CountOf(&w.model()), 1u);
    EXPECT_EQ(SettingsEvents::onHapticToggle.CountOf(&w.model()), 1u);
    EXPECT_EQ(w.toggles[0]->GetComponent<ToggleButtonTarn>()->toggleAction.Count(), 1u);
    w.Click(SettingsType::Sound);
    EXPECT_TRUE(w.manager->IsSoundOn());
    EXPECT_EQ(w.store->GetInt("sound", -1), 1);
    EXPECT_EQ(heard.sound, (std::vector<bool>{false, true, true}));
}

// ---- configuration errors -------------------------------------------------------------------

TEST(SettingsOverlay, ShortListsAreReportedOnceEachAndSkipped) {
    const cw::LogCapture log;
    SettingsWorld w;
    w.manager->settingsImages.resize(4); // the haptics switch image is missing
    w.manager->offSprites.resize(2);     // no off sprites beyond the music icon
    w.manager->settingsTexts = {w.soundText};
    w.Open();
    w.Click(SettingsType::Haptic);
    w.Click(SettingsType::Haptic);
    w.Click(SettingsType::Haptic);

    EXPECT_FALSE(w.manager->IsHapticOn());
    EXPECT_EQ(w.store->GetInt("haptic", -1), 0);
    // What the lists hold is still shown: sound completely; the haptics icon keeps the
    // on sprite of the click before, as its off sprite is missing.
    EXPECT_EQ(w.Look(SettingsType::Sound), "on");
    EXPECT_EQ(w.images[2]->GetSprite(), w.on[2]);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "settingsImages[5]"), 1);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "offSprites[2]"), 1);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "settingsTexts[2]"), 1);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "SettingsManager"), 3);
}

} // namespace
