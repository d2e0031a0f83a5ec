#include "scenes/ui/ShopLayout.h"

#include "platform/runtime/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "scenes/ui/UiBuilder.h"
#include "ui/ButtonSpec.h"
#include "ui/GUIManager.h"
#include "ui/ShopCell.h"
#include "ui/ShopManager.h"
#include "ui/TabManager.h"
#include "ui/TabTopButton.h"

#include <array>
#include <string>
#include <vector>

namespace scenes::ui {
namespace {

using cw::Vec2;

constexpr std::array<const char*, 3> kCategoryNames{"Default", "Epic", "Gorgeous"};
constexpr std::array<const char*, 3> kTabLabels{"CLASSIC", "EPIC", "GORGEOUS"};
constexpr Vec2 kCellSize{400, 390};

// One cell: background, thumbnail, series name, and the button whose label is its
// second child.
ShopCell& AddCell(cw::Node& page, const std::string& name, const UiSprites& sprites, Vec2 pos,
                  const std::vector<cw::SharedSprite>& thumbs) {
    cw::Image& background = AddImage(page, name, sprites.cellBackgrounds[0], colors::kWhite,
                                     anchor::kTop, kCellSize, pos);
    cw::Node& node = background.GetNode();
    auto& cell = node.AddComponent<ShopCell>();
    cell.panel = &background;
    cell.thumbNail =
        &AddImage(node, "Thumb", nullptr, colors::kWhite, anchor::kTop, {190, 190}, {0, -120});
    cell.thumbNail->raycastTarget = false;
    cell.text = &AddText(node, "Name", "", 40, colors::kInk, anchor::kTop, {380, 56}, {0, -245});

    cw::Button& button = AddButton(node, "Button", sprites.cellButtons[0], colors::kWhite,
                                   anchor::kBottom, {300, 100}, {0, 62});
    cell.buttonBack = button.targetGraphic;
    cell.buttonIcon = &AddImage(button.GetNode(), "Icon", sprites.cellButtonIcons[0],
                                colors::kWhite, anchor::kLeft, {64, 64}, {52, 6});
    cell.buttonIcon->raycastTarget = false;
    AddText(button.GetNode(), "Label", "", 46, colors::kWhite, anchor::kCenter, {200, 80}, {26, 6});
    cell.buttonSpec = &button.GetNode().AddComponent<ButtonSpec>();

    cell.thumbImages = thumbs;
    cell.buttonImages = {sprites.cellButtons[0], sprites.cellButtons[1]};
    cell.buttonIcons = {sprites.cellButtonIcons[0], sprites.cellButtonIcons[1]};
    cell.backGroundImages = {sprites.cellBackgrounds[0], sprites.cellBackgrounds[1],
                             sprites.cellBackgrounds[2]};
    return cell;
}

} // namespace

void BuildShop(cw::Node& root, GUIManager& gui, const UiSprites& sprites) {
    cw::Image& dim = AddBackground(root, "ShopPanel", nullptr, colors::kDim);
    cw::Node& shop = dim.GetNode();
    gui.ShopPanel = &shop;

    cw::Image& window = AddImage(shop, "ShopWindow", sprites.panelSoft, colors::kPanel,
                                 anchor::kTop, {1000, 1420}, {0, -760});
    cw::Node& win = window.GetNode();
    AddText(win, "ShopTitle", "SHOP", 90, colors::kInk, anchor::kTop, {600, 120}, {0, -90});

    auto& manager = shop.CreateChild("ShopManager").AddComponent<ShopManager>();
    auto& tabs = shop.CreateChild("TabManager").AddComponent<TabManager>();
    tabs.selectedSprite = sprites.tabSelected;
    tabs.unSelectedSprite = sprites.tabUnselected;

    cw::Node& pages = AddRect(win, "Pages", anchor::kTop, {860, 1230}, {0, -800}).GetNode();
    for (std::size_t c = 0; c < kCategoryNames.size(); ++c) {
        const std::string category = kCategoryNames[c];
        cw::Button& tab =
            AddButton(win, category + "Tab", sprites.tabUnselected, colors::kWhite, anchor::kTop,
                      {300, 120}, {static_cast<float>(c) * 310.0f - 310.0f, -230});
        AddText(tab.GetNode(), "Label", kTabLabels[c], 44, colors::kWhite, anchor::kCenter,
                {280, 80}, {0, 6});
        tabs.tabButtons.push_back(&tab.GetNode().AddComponent<TabTopButton>());
        gui.panelChoiceBtns.push_back(&tab);

        // Each page covers the ones beneath it, so only the page on top takes presses.
        cw::Image& page = AddBackground(pages, category + "Page", sprites.panel,
                                        cw::Vec4{0.90f, 0.92f, 0.98f, 1.0f});
        gui.panels.push_back(page.GetNode().GetComponent<cw::RectTransform>());
        const std::vector<cw::SharedSprite>& thumbs = sprites.thumbnails[c];
        std::vector<ShopCell*>& cells = c == 0   ? manager.defShopCells
                                        : c == 1 ? manager.epicShopCells
                                                 : manager.goerShopCells;
        for (int i = 0; i < 6; ++i) {
            const Vec2 pos{(i % 2 == 0 ? -210.0f : 210.0f),
                           -20.0f - 200.0f - static_cast<float>(i / 2) * 405.0f};
            cells.push_back(&AddCell(page.GetNode(), category + "Cell" + std::to_string(i), sprites,
                                     pos, thumbs));
        }
    }

    cw::Button& back = AddButton(shop, "BackButton", sprites.button, colors::kOrange,
                                 anchor::kBottom, {420, 150}, {0, 140});
    AddImage(back.GetNode(), "BackIcon", sprites.back, colors::kWhite, anchor::kLeft, {80, 80},
             {70, 6})
        .raycastTarget = false;
    AddText(back.GetNode(), "Label", "BACK", 64, colors::kWhite, anchor::kCenter, {300, 100},
            {30, 6});
    back.AddListener([&gui] { gui.BackButtonOnClick(); });
    shop.SetActive(false);
}

} // namespace scenes::ui
