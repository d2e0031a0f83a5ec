/*
 * Keeps the sound, music and haptic flags in step with the look of their switches. A switch's
 * action reaches OnToggle, which picks the method that flips the flag, redraws and raises the
 * matching event; while this component is active the model hears the sound and haptic events.
 * OnStart works the other way, taking flags from the model without raising an event. Drawing goes
 * through UpdateSprite, which fetches its list entries through Entry so that an incomplete scene
 * setup costs only part of the look.
 */
#include "ui/SettingsManager.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "platform/services/Log.h"
#include "platform/ui/Graphic.h"
#include "ui/ToggleButtonTarn.h"

#include <type_traits>

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("ui");
}

std::size_t Index(SettingsType type) {
    // The enum's numeric value is the position in the image and text lists, so renumbering it
    // would pair settings with the wrong entries.
    return static_cast<std::size_t>(type);
}

} // namespace

// ---- properties ----------------------------------------------------------------------------

void SettingsManager::SetIsSoundOn(bool value) {
    // Only the look and the flag change in this setter. No event is raised, unlike in ToggleSound,
    // so the model is not told.
    UpdateSprite(SettingsType::Sound, value);
    isSoundOn = value;
}

void SettingsManager::SetIsMusicOn(bool value) {
    UpdateSprite(SettingsType::Music, value);
    isMusicOn = value;
}

void SettingsManager::SetIsHapticOn(bool value) {
    UpdateSprite(SettingsType::Haptic, value);
    isHapticOn = value;
}

// ---- hooks ---------------------------------------------------------------------------------

void SettingsManager::OnActivate() {
    for (ToggleButtonTarn* toggle : toggleButtonTarns) {
        if (toggle != nullptr) {
            subscriptions_.Add(toggle->toggleAction, this, &SettingsManager::OnToggle);
        }
    }
    if (Model* model = FindModel()) {
        // These connect the events straight to the model but are held in this component's
        // subscriptions, so OnDeactivate ends them together with those of the switches. Without a
        // model the switches still change their flags and look.
        subscriptions_.Add(SettingsEvents::onSoundToggle, model, &Model::OnSoundToggle);
        subscriptions_.Add(SettingsEvents::onHapticToggle, model, &Model::OnHapticToggle);
    }
}

void SettingsManager::OnDeactivate() {
    subscriptions_.Clear();
}

void SettingsManager::OnStart() {
    const Model* model = FindModel();
    if (model == nullptr) {
        return;
    }
    // The model keeps the setting as a number, and only 1 counts as on; 0 or another value shows
    // as off.
    isSoundOn = model->settings.isSoundOn == 1;
    UpdateSprite(SettingsType::Sound, isSoundOn);
    isHapticOn = model->settings.isHapticOn == 1;
    // Music is not read from the model here, so isMusicOn and its look stay as they were.
    UpdateSprite(SettingsType::Haptic, isHapticOn);
}

// ---- operations ----------------------------------------------------------------------------

void SettingsManager::OnToggle(ToggleButtonTarn& toggle) {
    switch (toggle.GetSettingsType()) {
    case SettingsType::Sound:
        ToggleSound();
        break;
    case SettingsType::Music:
        ToggleMusic();
        break;
    case SettingsType::Haptic:
        ToggleHaptic();
        break;
    }
}

void SettingsManager::ToggleSound() {
    const bool on = !isSoundOn;
    UpdateSprite(SettingsType::Sound, on);
    // The flag is stored before the event goes out, so a listener that reads it finds the same
    // value it is passed.
    isSoundOn = on;
    SettingsEvents::onSoundToggle.Raise(on);
}

void SettingsManager::ToggleMusic() {
    const bool on = !isMusicOn;
    UpdateSprite(SettingsType::Music, on);
    isMusicOn = on;
    // OnActivate does not connect the model to this event, unlike the other two.
    SettingsEvents::onMusicToggle.Raise(on);
}

void SettingsManager::ToggleHaptic() {
    const bool on = !isHapticOn;
    UpdateSprite(SettingsType::Haptic, on);
    isHapticOn = on;
    SettingsEvents::onHapticToggle.Raise(on);
}

void SettingsManager::UpdateSprite(SettingsType type, bool on) {
    const std::vector<cw::SharedSprite>& sprites = on ? onSprites : offSprites;
    // The report flag is chosen along with the list, so a gap in the on sprites does not silence
    // the message about the off sprites.
    bool& reportedSprites = on ? reportedOnSprites_ : reportedOffSprites_;
    const char* spritesName = on ? "onSprites" : "offSprites";
    const std::size_t t = Index(type);

    // Music has no text to recolour, so asking for one could log a gap that is none.
    if (type != SettingsType::Music) {
        if (cw::Text* const* text =
                Entry(settingsTexts, t, kTextCount, "settingsTexts", reportedTexts_)) {
            (*text)->color = on ? kOnColor : kOffColor;
        }
    }
    // Each setting owns two images three places apart: index 1 covers entries 1 and 4.
    for (const std::size_t i : {t, t + 3}) {
        cw::Image* const* image =
            Entry(settingsImages, i, kImageCount, "settingsImages", reportedImages_);
        const cw::SharedSprite* sprite =
            Entry(sprites, i, kImageCount, spritesName, reportedSprites);
        // Each of the two images is handled separately, so a gap at one index does not keep the
        // other from changing.
        if (image != nullptr && sprite != nullptr) {
            (*image)->SetSprite(*sprite);
        }
    }
}

void SettingsManager::CloseSettingsPanel() {
    // This component sits on a child of the overlay, so the parent is switched off to hide the
    // whole of it.
    cw::Node* overlay = GetNode().Parent();
    if (overlay == nullptr) {
        Log().Error("SettingsManager on '{}': no parent node (the overlay's root) to close",
                    GetNode().Name());
        return;
    }
    overlay->SetActive(false);
}

// ---- helpers -------------------------------------------------------------------------------

Model* SettingsManager::FindModel() const {
    GameManager* manager = GameManager::instance.Get();
    if (manager == nullptr || !manager->model) {
        Log().Error("SettingsManager on '{}': no game manager with a player model; the "
                    "settings are neither read nor stored",
                    GetNode().Name());
        return nullptr;
    }
    return manager->model.get();
}

template <typename T>
const T* SettingsManager::Entry(const std::vector<T>& list, std::size_t index, std::size_t needed,
                                const char* listName, bool& reported) {
    bool missing = index >= list.size();
    if constexpr (std::is_pointer_v<T>) {
        // The bounds result is tested first and cuts the expression short, so the list is not read
        // past its end. Only raw pointers get the null test; a sprite entry is checked by its
        // index alone.
        missing = missing || list[index] == nullptr;
    }
    if (!missing) {
        // The result points into the list itself and is valid only until the list is changed, so
        // callers use it at once.
        return &list[index];
    }
    // There is one flag per list, so the log names the first missing entry and later gaps in that
    // list stay quiet.
    if (!reported) {
        reported = true;
        Log().Error("SettingsManager on '{}': {}[{}] is missing or empty ({} entries given, {} "
                    "needed); that part of the look is skipped",
                    GetNode().Name(), listName, index, list.size(), needed);
    }
    return nullptr;
}
