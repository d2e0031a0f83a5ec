#pragma once

// The shop overlay, from the top of the screen down: a header (the back button, the
// player's money and the title) that covers the main screen's corner buttons, a free view
// area in which the 3D display cubes of the selected series stand, and the window with
// three category tabs over three pages of six cells, over the dimmed lower part of the
// main screen. The whole card of a cell is its button. Node names: "ShopPanel",
// "ShopHeader", "ShopMoneyAmount", "ShopView", "ShopWindow", "DefaultTab", "EpicTab",
// "GorgeousTab", "DefaultPage" (and Epic, Gorgeous), "DefaultCell0".."DefaultCell5" (and
// Epic, Gorgeous), "BackButton".
#include "scenes/ui/UiSprites.h"

namespace cw {
class Node;
} // namespace cw

class GUIManager;

namespace cubeway::scenes::ui {

// Builds the shop under root and fills the screens' shop fields (ShopPanel,
// panelChoiceBtns, panels); the display on the screens' shopPlatform gets the view area.
void BuildShop(cw::Node& root, GUIManager& gui, const UiSprites& sprites);

} // namespace cubeway::scenes::ui
