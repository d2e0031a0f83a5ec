#pragma once

// The settings overlay: keeps the on/off states of sound, music and haptics, shows each
// with sprites and a text colour, and announces every change through SettingsEvents.
// While it is active the player model listens to the sound and haptics events, so the
// model stores a change only while the overlay is open (the only time a toggle can be
// pressed). It sits on a direct child of the overlay's root node.
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/ui/Sprite.h"
#include "ui/SettingsType.h"

#include <vector>

namespace cw {
class Image;
class Text;
} // namespace cw

class Model;
class ToggleButtonTarn;

class SettingsManager final : public cw::Component {
public:
    // Text colour of a setting that is on: dark blue, RGB (6, 4, 86) out of 255.
    static constexpr cw::Vec4 kOnColor{0.02352941f, 0.01568628f, 0.3372549f, 1.0f};
    // Text colour of a setting that is off.
    static constexpr cw::Vec4 kOffColor{0.5f, 0.5f, 0.5f, 1.0f};
    // Entries the image and sprite lists need: images t and t + 3 show setting t.
    static constexpr std::size_t kImageCount = 6;
    // Entries the text list needs (sound and haptics; music has no text).
    static constexpr std::size_t kTextCount = 3;

    // ---- set by the scene -----------------------------------------------------------------
    // Six images; images t and t + 3 show setting t.
    std::vector<cw::Image*> settingsImages;
    // Six sprites each, indexed like settingsImages.
    std::vector<cw::SharedSprite> onSprites;
    std::vector<cw::SharedSprite> offSprites;
    // Texts indexed by SettingsType; music has none (entry 1 may be nullptr).
    std::vector<cw::Text*> settingsTexts;
    // The toggles of the overlay.
    std::vector<ToggleButtonTarn*> toggleButtonTarns;
    // Single sprites no operation uses.
    cw::SharedSprite offSprite;
    cw::SharedSprite onSprite;

    // ---- properties (writing shows the state first, then stores it) -----------------------
    // Whether sound is on; setting it raises no event.
    bool IsSoundOn() const { return isSoundOn; }
    void SetIsSoundOn(bool value);
    // Whether music is on (not saved); setting it raises no event.
    bool IsMusicOn() const { return isMusicOn; }
    void SetIsMusicOn(bool value);
    // Whether haptics are on; setting it raises no event.
    bool IsHapticOn() const { return isHapticOn; }
    void SetIsHapticOn(bool value);

    // ---- hooks ------------------------------------------------------------------------------
    // Attaches OnToggle to every toggle and subscribes the model's sound and haptics
    // handlers.
    void OnActivate() override;
    // Removes what OnActivate attached and subscribed.
    void OnDeactivate() override;
    // Shows the model's stored sound and haptics states (music keeps its authored look).
    void OnStart() override;

    // ---- operations -------------------------------------------------------------------------
    // A toggle was clicked: flips the setting it names.
    void OnToggle(ToggleButtonTarn& toggle);
    // Flip one setting, show it and raise its settings event with the new state.
    void ToggleSound();
    void ToggleMusic();
    void ToggleHaptic();
    // Shows a state: the on or off sprites on the setting's two images and, except for
    // music, the on or off colour on its text.
    void UpdateSprite(SettingsType type, bool on);
    // Click handler of the close button: hides the overlay (the parent of this node).
    void CloseSettingsPanel();

private:
    // The player model of the game manager, or nullptr (logged) when there is none.
    Model* FindModel() const;
    // The entry at index of one of the lists (which needs `needed` entries), or nullptr
    // when the list is too short or the entry is empty (a configuration error, logged
    // once per list).
    template <typename T>
    const T* Entry(const std::vector<T>& list, std::size_t index, std::size_t needed,
                   const char* listName, bool& reported);

    bool isSoundOn = false;
    bool isMusicOn = false;
    bool isHapticOn = false;
    // The toggles' handlers and the model's, subscribed by OnActivate.
    cw::Subscriptions subscriptions_;
    // Whether a short list has been reported already.
    bool reportedImages_ = false;
    bool reportedOnSprites_ = false;
    bool reportedOffSprites_ = false;
    bool reportedTexts_ = false;
};
