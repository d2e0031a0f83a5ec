#pragma once

// The settings overlay: three rows (sound, music, haptics) with an icon, a label and a
// switch, and a close button. Node names: "SettingsPanel", "SoundToggle",
// "MusicToggle", "HapticToggle", "SettingsCloseButton".
#include "scenes/ui/UiSprites.h"

namespace cw {
class Node;
} // namespace cw

class GUIManager;

namespace cubeway::scenes::ui {

// Builds the overlay under root and sets the screens' SettingsPanel.
void BuildSettings(cw::Node& root, GUIManager& gui, const UiSprites& sprites);

} // namespace cubeway::scenes::ui
