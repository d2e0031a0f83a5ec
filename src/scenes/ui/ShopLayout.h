#pragma once

// The shop overlay: a window with three category tabs over three pages of six cells,
// and the back button. Node names: "ShopPanel", "DefaultTab", "EpicTab", "GorgeousTab",
// "DefaultCell0".."DefaultCell5" (and Epic, Gorgeous), "BackButton".
#include "scenes/ui/UiSprites.h"

namespace cw {
class Node;
} // namespace cw

class GUIManager;

namespace scenes::ui {

// Builds the shop under root and fills the screens' shop fields (ShopPanel,
// panelChoiceBtns, panels).
void BuildShop(cw::Node& root, GUIManager& gui, const UiSprites& sprites);

} // namespace scenes::ui
