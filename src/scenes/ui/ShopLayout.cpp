#include "scenes/ui/ShopLayout.h"

#include "defines/ChildSlots.h"
#include "platform/runtime/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "scenes/templates/TemplateParts.h"
#include "scenes/ui/UiBuilder.h"
#include "ui/ButtonSpec.h"
#include "ui/GUIManager.h"
#include "ui/ShopCell.h"
#include "ui/ShopDisplay.h"
#include "ui/ShopManager.h"
#include "ui/ShopMoney.h"
#include "ui/TabManager.h"
#include "ui/TabTopButton.h"

#include <array>
#include <string>
#include <vector>

namespace cubeway::scenes::ui {
namespace {

using cw::Vec2;

constexpr std::array<const char*, 3> kCategoryNames{"Default", "Epic", "Gorgeous"};
constexpr std::array<const char*, 3> kTabLabels{"CLASSIC", "EPIC", "GORGEOUS"};

// Heights from the top of the screen: the header, then the view area down to the window.
constexpr float kHeaderHeight = 360.0f;
// The window, from the bottom of the screen: its foot and its size.
constexpr float kWindowFoot = 60.0f;
constexpr Vec2 kWindowSize{1040, 860};
constexpr float kWindowTop = kWindowFoot + kWindowSize.y;
// Inside the window: the tab strip, then the pages below it (never under it).
constexpr float kTabTop = 30.0f;
constexpr Vec2 kTabSize{320, 110};
constexpr float kTabPitch = 335.0f;
constexpr float kPagesTop = kTabTop + kTabSize.y + 25.0f;
constexpr Vec2 kPagesSize{1000, 665};
// Three cells across, two down.
constexpr Vec2 kCellSize{310, 305};
constexpr Vec2 kCellPitch{330, 325};
constexpr float kCellsTop = 17.5f;

const cw::Vec4 kHeaderColor{0.10f, 0.12f, 0.24f, 1.0f};
const cw::Vec4 kMoneyPillColor{1.0f, 1.0f, 1.0f, 0.14f};
const cw::Vec4 kPageColor{0.90f, 0.92f, 0.98f, 1.0f};

// A full-width band of the parent, height tall: its top edge edge units below the
// parent's top edge, or with fromBottom its bottom edge edge units above the parent's foot.
cw::RectTransform& AddBand(cw::Node& parent, const std::string& name, float height, float edge,
                           bool fromBottom) {
    cw::RectTransform& rect =
        AddRect(parent, name, fromBottom ? anchor::kBottom : anchor::kTop, {0.0f, height},
                {0.0f, fromBottom ? edge : -edge}, fromBottom ? anchor::kBottom : anchor::kTop);
    rect.anchorMin.x = 0.0f;
    rect.anchorMax.x = 1.0f;
    return rect;
}

// The header: back button, the player's money, the title.
void AddHeader(cw::Node& shop, GUIManager& gui, const UiSprites& sprites) {
    cw::Node& header = AddBand(shop, "ShopHeader", kHeaderHeight, 0.0f, false).GetNode();
    header.AddComponent<cw::Image>(nullptr, kHeaderColor);

    cw::Button& back = AddButton(header, "BackButton", sprites.button, colors::kOrange,
                                 anchor::kTopLeft, {300, 120}, {190, -110});
    AddImage(back.GetNode(), "BackIcon", sprites.back, colors::kWhite, anchor::kLeft, {64, 64},
             {56, 6})
        .raycastTarget = false;
    AddText(back.GetNode(), "Label", "BACK", 56, colors::kWhite, anchor::kCenter, {180, 90},
            {36, 6});
    back.AddListener([&gui] { gui.BackButtonOnClick(); });

    // Where the main screen shows the money, so the counter stays put when the shop opens.
    cw::Image& pill = AddImage(header, "ShopMoneyPanel", sprites.pill, kMoneyPillColor,
                               anchor::kTopRight, {330, 110}, {-205, -110});
    pill.raycastTarget = false;
    AddImage(pill.GetNode(), "ShopMoneyIcon", sprites.coin, colors::kGold, anchor::kLeft, {84, 84},
             {56, 0})
        .raycastTarget = false;
    auto& money = pill.GetNode().AddComponent<ShopMoney>();
    money.label = &AddText(pill.GetNode(), "ShopMoneyAmount", "0", 64, colors::kWhite,
                           anchor::kLeft, {220, 90}, {210, 0}, cw::Text::Alignment::Left);

    AddText(header, "ShopTitle", "SHOP", 90, colors::kWhite, anchor::kTop, {600, 120}, {0, -275});
}

// One cell: background, thumbnail, series name, and over them the cell's button, which
// covers the whole card (a tap anywhere on the card is the cell's click). The button
// draws nothing itself; its children are the price pill, the label (the second child, as
// the cell expects) and the pill's icon.
ShopCell& AddCell(cw::Node& page, const std::string& name, const UiSprites& sprites, Vec2 pos,
                  const std::vector<cw::SharedSprite>& thumbs) {
    cw::Image& background = AddImage(page, name, sprites.cellBackgrounds[0], colors::kWhite,
                                     anchor::kTop, kCellSize, pos);
    cw::Node& node = background.GetNode();
    auto& cell = node.AddComponent<ShopCell>();
    cell.panel = &background;
    cell.thumbNail =
        &AddImage(node, "Thumb", nullptr, colors::kWhite, anchor::kTop, {140, 140}, {0, -85});
    cell.thumbNail->raycastTarget = false;
    cell.text = &AddText(node, "Name", "", 34, colors::kInk, anchor::kTop, {290, 46}, {0, -183});

    cw::Node& buttonNode = AddStretch(node, "Button").GetNode();
    auto& button = buttonNode.AddComponent<cw::Button>();
    buttonNode.AddComponent<cw::Image>(nullptr, colors::kClear);
    button.targetGraphic = &background;
    cell.buttonBack = &AddImage(buttonNode, "Price", sprites.cellButtons[0], colors::kWhite,
                                anchor::kBottom, {240, 78}, {0, 53});
    cell.buttonBack->raycastTarget = false;
    parts::ExpectSlot(
        AddText(buttonNode, "Label", "", 42, colors::kWhite, anchor::kBottom, {160, 66}, {36, 55})
            .GetNode(),
        slots::kShopButtonLabel);
    cell.buttonIcon = &AddImage(buttonNode, "Icon", sprites.cellButtonIcons[0], colors::kWhite,
                                anchor::kBottom, {52, 52}, {-76, 55});
    cell.buttonIcon->raycastTarget = false;
    cell.buttonSpec = &buttonNode.AddComponent<ButtonSpec>();

    cell.thumbImages = thumbs;
    cell.buttonImages = {sprites.cellButtons[0], sprites.cellButtons[1]};
    cell.buttonIcons = {sprites.cellButtonIcons[0], sprites.cellButtonIcons[1]};
    cell.backGroundImages = {sprites.cellBackgrounds[0], sprites.cellBackgrounds[1],
                             sprites.cellBackgrounds[2]};
    return cell;
}

// The window: the tab strip and, below it, the three pages.
void AddWindow(cw::Node& shop, GUIManager& gui, ShopManager& manager, TabManager& tabs,
               const UiSprites& sprites) {
    cw::Image& window =
        AddImage(shop, "ShopWindow", sprites.panelSoft, colors::kPanel, anchor::kBottom,
                 kWindowSize, {0, kWindowFoot + kWindowSize.y * 0.5f});
    cw::Node& win = window.GetNode();
    cw::Node& pages =
        AddRect(win, "Pages", anchor::kTop, kPagesSize, {0, -kPagesTop - kPagesSize.y * 0.5f})
            .GetNode();
    std::array<cw::Button*, kCategoryNames.size()> choiceButtons{};
    std::array<cw::Node*, kCategoryNames.size()> pageNodes{};
    for (std::size_t c = 0; c < kCategoryNames.size(); ++c) {
        const std::string category = kCategoryNames[c];
        cw::Button& tab = AddButton(
            win, category + "Tab", sprites.tabUnselected, colors::kWhite, anchor::kTop, kTabSize,
            {(static_cast<float>(c) - 1.0f) * kTabPitch, -kTabTop - kTabSize.y * 0.5f});
        AddText(tab.GetNode(), "Label", kTabLabels[c], 44, colors::kWhite, anchor::kCenter,
                {290, 80}, {0, 6});
        tabs.tabButtons.push_back(&tab.GetNode().AddComponent<TabTopButton>());
        gui.panelChoiceBtns.push_back(&tab);
        choiceButtons[c] = &tab;

        cw::Image& page = AddBackground(pages, category + "Page", sprites.panel, kPageColor);
        gui.panels.push_back(page.GetNode().GetComponent<cw::RectTransform>());
        pageNodes[c] = &page.GetNode();
        const std::vector<cw::SharedSprite>& thumbs = sprites.thumbnails[c];
        std::vector<ShopCell*>& cells = c == 0   ? manager.defShopCells
                                        : c == 1 ? manager.epicShopCells
                                                 : manager.goerShopCells;
        for (int i = 0; i < 6; ++i) {
            const Vec2 pos{static_cast<float>(i % 3 - 1) * kCellPitch.x,
                           -kCellsTop - kCellSize.y * 0.5f -
                               static_cast<float>(i / 3) * kCellPitch.y};
            cells.push_back(&AddCell(page.GetNode(), category + "Cell" + std::to_string(i), sprites,
                                     pos, thumbs));
        }
    }
    // The chosen tab's page comes on top (the screens' SelectedPanel) and only it is shown:
    // the cells of the pages beneath would lie under its cells, unseen but still there.
    for (std::size_t c = 0; c < pageNodes.size(); ++c) {
        choiceButtons[c]->AddListener([pageNodes, c] {
            for (std::size_t other = 0; other < pageNodes.size(); ++other) {
                pageNodes[other]->SetActive(other == c);
            }
        });
    }
}

} // namespace

void BuildShop(cw::Node& root, GUIManager& gui, const UiSprites& sprites) {
    // Takes every press while open; draws nothing itself, so the view area shows the scene.
    cw::Image& blocker = AddBackground(root, "ShopPanel", nullptr, colors::kClear);
    cw::Node& shop = blocker.GetNode();
    gui.ShopPanel = &shop;

    AddBand(shop, "ShopDim", kWindowTop, 0.0f, true)
        .GetNode()
        .AddComponent<cw::Image>(nullptr, colors::kDim);
    AddHeader(shop, gui, sprites);
    // From the header's foot to the window's top, on a screen of any height.
    cw::RectTransform& view = AddStretch(shop, "ShopView");
    view.sizeDelta.y = -(kHeaderHeight + kWindowTop);
    view.anchoredPosition.y = (kWindowTop - kHeaderHeight) * 0.5f;
    if (gui.shopPlatform != nullptr) {
        if (auto* display = gui.shopPlatform->GetComponent<ShopDisplay>()) {
            display->viewArea = &view;
        }
    }

    auto& manager = shop.CreateChild("ShopManager").AddComponent<ShopManager>();
    auto& tabs = shop.CreateChild("TabManager").AddComponent<TabManager>();
    tabs.selectedSprite = sprites.tabSelected;
    tabs.unSelectedSprite = sprites.tabUnselected;
    AddWindow(shop, gui, manager, tabs, sprites);
    shop.SetActive(false);
}

} // namespace cubeway::scenes::ui
