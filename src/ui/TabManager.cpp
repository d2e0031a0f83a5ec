/*
 * Holds one click subscription per non-null tab while active; a click repaints the whole strip by
 * comparing addresses, skips tabs whose image is null, and stores no selection of its own.
 */
#include "ui/TabManager.h"

#include "platform/ui/Graphic.h"
#include "ui/TabTopButton.h"

void TabManager::OnActivate() {
    for (TabTopButton* tab : tabButtons) {
        if (tab != nullptr) {
            subscriptions_.Add(tab->buttonAction, this, &TabManager::OnTabClick);
        }
    }
}

void TabManager::OnDeactivate() {
    subscriptions_.Clear();
}

void TabManager::OnTabClick(TabTopButton& tab) {
    for (TabTopButton* each : tabButtons) {
        if (each != nullptr && each->buttonImage != nullptr) {
            each->buttonImage->SetSprite(each == &tab ? selectedSprite : unSelectedSprite);
        }
    }
}
