/*
 * Starts the run on a press, even when no GUIManager is registered; without a game manager the
 * press does nothing.
 */
#include "ui/MainPanel.h"

#include "core/GameManager.h"
#include "ui/GUIManager.h"

void MainPanel::OnPointerDown(const cw::PointerEvent& /*eventData*/) {
    GameManager* manager = GameManager::instance.Get();
    if (manager == nullptr) {
        return;
    }
    manager->OnTapToPlay();
    if (GUIManager* screens = manager->gUIManager.Get()) {
        screens->OpenInGameUI();
    }
}
