#pragma once

// The settings overlay: three rows (sound, music, haptics) with an icon, a label and a
// switch, and a close button. Node names: "SettingsPanel", "SoundToggle",
// "MusicToggle", "HapticToggle", "SettingsCloseButton".
#include "scenes/ui/UiSprites.h"

namespace cw {
class Node;
class Text;
} // namespace cw

class GUIManager;
class SettingsManager;

namespace cubeway::scenes::ui {

// What the pause overlay borrows from the settings overlay.
struct SettingsParts {
    SettingsManager* manager = nullptr;
    cw::Text* title = nullptr;
    cw::Text* closeLabel = nullptr;
};

// Builds the overlay under root and sets the screens' SettingsPanel.
SettingsParts BuildSettings(cw::Node& root, GUIManager& gui, const UiSprites& sprites);

} // namespace cubeway::scenes::ui
