/*
 * Builds the hidden settings overlay: a dimmed full-screen panel, a window on it, and inside that
 * the rows of a fixed table plus a close button. The builder only wires things up: it hands
 * SettingsManager its images, texts, sprites and switches, and gives each switch the setting it
 * stands for. A row's position in the table is its index in the manager's lists, so table, sprite
 * lists and manager have to agree on one order.
 */
#include "scenes/ui/SettingsLayout.h"

#include "platform/runtime/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "scenes/ui/UiBuilder.h"
#include "ui/GUIManager.h"
#include "ui/SettingsManager.h"
#include "ui/SettingsType.h"
#include "ui/ToggleButtonTarn.h"

#include <array>
#include <string>

namespace cubeway::scenes::ui {
namespace {

// The node name, visible text and setting of one switch; the label also prefixes the names of the
// row's icon and text nodes.
struct Row {
    const char* toggleName;
    const char* label;
    SettingsType type;
};

constexpr std::array<Row, 3> kRows{{
    {"SoundToggle", "SOUND", SettingsType::Sound},
    {"MusicToggle", "MUSIC", SettingsType::Music},
    {"HapticToggle", "VIBRATION", SettingsType::Haptic},
}};

// The music row's text is not one of the manager's texts (music has none): it keeps
// the dark ink colour.
constexpr cw::Vec4 kMusicInk{0.02352941f, 0.01568628f, 0.3372549f, 1.0f};

} // namespace

SettingsParts BuildSettings(cw::Node& root, GUIManager& gui, const UiSprites& sprites) {
    cw::Image& dim = AddBackground(root, "SettingsPanel", nullptr, colors::kDim);
    cw::Node& panel = dim.GetNode();
    gui.SettingsPanel = &panel;

    // The manager sits on a direct child of the overlay's root: closing deactivates its
    // parent, the whole overlay.
    auto& manager = panel.CreateChild("SettingsManager").AddComponent<SettingsManager>();
    // Slots 0 to 2 hold the row icons and 3 to 5 the switches, so row t owns t and t + 3; music,
    // row 1, owns 1 and 4. The off sprites follow the same split.
    manager.settingsImages.resize(6, nullptr);
    // Sized up front because the loop skips the music row: settingsTexts[1] stays null, and code
    // walking the list must allow for that.
    manager.settingsTexts.resize(3, nullptr);
    manager.onSprites.assign(sprites.settingsOn.begin(), sprites.settingsOn.end());
    manager.offSprites.assign(sprites.settingsOff.begin(), sprites.settingsOff.end());

    cw::Image& window = AddImage(panel, "SettingsWindow", sprites.panelSoft, colors::kPanel,
                                 anchor::kCenter, {880, 980}, {0, 60});
    cw::Node& win = window.GetNode();
    cw::Text& title = AddText(win, "SettingsTitle", "SETTINGS", 84, colors::kInk, anchor::kTop,
                              {700, 120}, {0, -100});

    for (std::size_t t = 0; t < kRows.size(); ++t) {
        const Row& row = kRows[t];
        // Rows are 200 units apart, at -290, -490 and -690 from the window's top.
        const float y = -290.0f - static_cast<float>(t) * 200.0f;
        cw::Image& icon = AddImage(win, std::string(row.label) + "Icon", sprites.settingsOff[t],
                                   colors::kInk, anchor::kTop, {120, 120}, {-300, y});
        icon.raycastTarget = false;
        manager.settingsImages[t] = &icon;
        cw::Text& label = AddText(win, std::string(row.label) + "Label", row.label, 56,
                                  row.type == SettingsType::Music ? kMusicInk : colors::kInkSoft,
                                  anchor::kTop, {360, 90}, {-40, y}, cw::Text::Alignment::Left);
        if (row.type != SettingsType::Music) {
            manager.settingsTexts[t] = &label;
        }
        cw::Button& toggle = AddButton(win, row.toggleName, sprites.settingsOff[t + 3],
                                       colors::kWhite, anchor::kTop, {210, 105}, {270, y});
        manager.settingsImages[t + 3] = toggle.targetGraphic;
        auto& tarn = toggle.GetNode().AddComponent<ToggleButtonTarn>();
        tarn.settingsType = row.type;
        manager.toggleButtonTarns.push_back(&tarn);
    }

    cw::Button& close = AddButton(win, "SettingsCloseButton", sprites.button, colors::kBlue,
                                  anchor::kBottom, {400, 140}, {0, 120});
    cw::Text& closeLabel = AddText(close.GetNode(), "Label", "CLOSE", 60, colors::kWhite,
                                   anchor::kCenter, {360, 100}, {0, 6});
    // The captured reference outlives this function because it names the component itself, which
    // sits under the same panel as the button.
    close.AddListener([&manager] { manager.CloseSettingsPanel(); });
    panel.SetActive(false);
    return {&manager, &title, &closeLabel};
}

} // namespace cubeway::scenes::ui
