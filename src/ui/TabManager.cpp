#include "ui/TabManager.h"

#include "platform/ui/Graphic.h"
#include "ui/TabTopButton.h"

void TabManager::OnActivate() {
    for (TabTopButton* tab : tabButtons) {
        if (tab != nullptr) {
            tab->buttonAction.Subscribe(this, &TabManager::OnTabClick);
        }
    }
}

void TabManager::OnDeactivate() {
    for (TabTopButton* tab : tabButtons) {
        if (tab != nullptr) {
            tab->buttonAction.Unsubscribe(this, &TabManager::OnTabClick);
        }
    }
}

void TabManager::OnTabClick(TabTopButton& tab) {
    for (TabTopButton* each : tabButtons) {
        if (each != nullptr && each->buttonImage != nullptr) {
            each->buttonImage->SetSprite(each == &tab ? selectedSprite : unSelectedSprite);
        }
    }
}
