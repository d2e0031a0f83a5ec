#pragma once

// The shop's tab strip: the clicked tab shows the selected sprite, every other tab the
// unselected one.
#include "platform/runtime/Component.h"
#include "platform/ui/Sprite.h"

#include <vector>

class TabTopButton;

class TabManager final : public cw::Component {
public:
    // ---- set by the scene ------------------------------------------------------------------
    // The tabs of the strip.
    std::vector<TabTopButton*> tabButtons;
    // The looks of the chosen tab and of the others.
    cw::SharedSprite selectedSprite;
    cw::SharedSprite unSelectedSprite;

    // Attaches OnTabClick to every tab's buttonAction.
    void OnActivate() override;
    // Detaches it, so that showing the strip again does not attach it twice.
    void OnDeactivate() override;

    // Highlights tab and dims the others.
    void OnTabClick(TabTopButton& tab);

private:
    cw::Subscriptions subscriptions_;
};
