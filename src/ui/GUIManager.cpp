/*
 * Switches the game scene's screens by activating and deactivating nodes, and writes the level,
 * money and cube texts. OnCreate hands this object to the game manager and subscribes to three
 * events; OnStart then wires the shop tabs and fills in the upgrade buttons. After that, work
 * arrives as events, button clicks or direct calls, such as MainPanel opening the HUD. The cube
 * total and the claim flag are kept between calls. Scene pointers are tested before use, so a
 * screen or label left unset is skipped.
 */
#include "ui/GUIManager.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "platform/app/Application.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LabelAnimation.h"
#include "platform/ui/RectTransform.h"
#include "stack/StackObject.h"

#include <string>

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("ui");
}

// Seconds between the climb's end and the completed screen, and a hint's lifetime.
constexpr float kLevelCompletedDelay = 1.5f;
constexpr float kHintSeconds = 1.5f;

void Show(cw::Node* node, bool shown) {
    if (node != nullptr) {
        node->SetActive(shown);
    }
}

void SetText(cw::Text* text, std::string value) {
    if (text != nullptr) {
        text->SetText(std::move(value));
    }
}

void PlayAnimationOf(cw::Text* label) {
    if (label == nullptr) {
        return;
    }
    if (auto* animation = label->GetNode().GetComponent<cw::LabelAnimation>()) {
        animation->Play();
    }
}

} // namespace

// ---- hooks ---------------------------------------------------------------------------------

void GUIManager::OnCreate() {
    if (GameManager* manager = GameManager::instance.Get()) {
        manager->SetGUIManager(this);
    } else {
        Log().Warning("GUIManager: no game manager to register with");
    }
    subscriptions_.Add(EventManager::onLevelCompleted, this, &GUIManager::OpenLevelCompleted);
    subscriptions_.Add(EventManager::onShopItemPurchased, this, &GUIManager::ShopItemPurchased);
    subscriptions_.Add(EventManager::onObjectStacked, this, &GUIManager::IncreaseCubeCount);
}

void GUIManager::OnDeactivate() {
    subscriptions_.Clear();
}

void GUIManager::OnStart() {
    // Reads the track level from the model, because StartUpgrades copies it into freeCubeIndex
    // only at the end of this method.
    CheckFreeCubeAffordable();
    // Button i raises panel i. The shorter list, capped at 3, sets the number of pairs, and a null
    // in either slot skips just that pair.
    for (std::size_t i = 0; i < 3 && i < panelChoiceBtns.size() && i < panels.size(); ++i) {
        cw::RectTransform* rect = panels[i];
        if (panelChoiceBtns[i] != nullptr && rect != nullptr) {
            panelChoiceBtns[i]->AddListener([this, rect] { SelectedPanel(*rect); });
        }
    }
    // Runs the listener added above, so it has to follow the loop; it leaves the first tab on top.
    if (!panelChoiceBtns.empty() && panelChoiceBtns[0] != nullptr) {
        panelChoiceBtns[0]->Invoke();
    }
    StartUpgrades();
    SetText(versionTxt, "v " + cw::Application::Version());
}

// ---- screens --------------------------------------------------------------------------------

void GUIManager::OpenMainUI(std::int32_t level, std::int32_t /*keyCount*/, std::int32_t money) {
    UpdateLevelIndex(level);
    UpdateMoneyAmont(money);
    Show(mainUI, true);
}

void GUIManager::OpenInGameUI() {
    Show(mainUI, false);
    Show(InGameUI, true);
    Show(CubePanel, true);
}

void GUIManager::OpenLevelCompleted(std::int32_t /*i*/) {
    Show(CubePanel, false);
    Show(InGameUI, false);
    // The weak reference makes the callback do nothing if this object is gone when the delay ends.
    GetWorld().Tweens().DelayedCall(
        kLevelCompletedDelay,
        [self = cw::WeakRef<GUIManager>(this)] {
            if (GUIManager* screens = self.Get()) {
                Show(screens->LevelCompleted, true);
            }
        },
        true);
}

void GUIManager::OpenLevelFailed() {
    Show(LevelFailed, true);
}

void GUIManager::OpenSettingsPanel() {
    Show(SettingsPanel, true);
}

void GUIManager::UpdateLevelIndex(std::int32_t level) {
    SetText(LevelText, "LEVEL " + std::to_string(level));
}

void GUIManager::UpdateMoneyAmont(std::int32_t money) {
    SetText(MoneyAmount, std::to_string(money));
    PlayScoreAnimation();
}

// The total is kept here and copied to the model, so the model receives the sum and not an
// increment, and the label still counts when no model is set.
void GUIManager::IncreaseCubeCount(qv::tarn::globalDefines::StackObject& /*obj*/) {
    cube_count += 1;
    if (model != nullptr) {
        model->inGameCollection.cubeCount = cube_count;
    }
    SetText(cubeCount, std::to_string(cube_count));
    PlayCubeCountAnimation();
}

void GUIManager::PlayCubeCountAnimation() {
    PlayAnimationOf(cubeCount);
}

void GUIManager::PlayScoreAnimation() {
    PlayAnimationOf(MoneyAmount);
}

void GUIManager::FalseChoiceCallBack(const std::string& message) {
    StartRoutine(ShowHint(message));
}

// The routine owns its copy of the message, so it does not depend on how long the caller's string
// lives.
cw::Routine GUIManager::ShowHint(std::string message) {
    SetText(HintText, message);
    if (HintText != nullptr) {
        HintText->GetNode().SetActive(true);
    }
    co_await cw::WaitSeconds{kHintSeconds};
    SetText(HintText, "");
    if (HintText != nullptr) {
        HintText->GetNode().SetActive(false);
    }
}

// ---- click handlers ----------------------------------------------------------------------------

void GUIManager::TapToPlayOnclick() {
    if (BigTapToPlayButton != nullptr) {
        BigTapToPlayButton->GetNode().SetActive(false);
    }
    OpenInGameUI();
    if (onTapToPlayClicked) {
        onTapToPlayClicked();
    }
}

void GUIManager::SettingsOnClick() {
    if (onSettingsClicked) {
        onSettingsClicked();
    }
    OpenSettingsPanel();
}

void GUIManager::ShopOnClick() {
    if (onShopClicked) {
        onShopClicked();
    }
    Show(ShopPanel, true);
    // Opens the shop on its first tab, whichever tab was on top when it was last closed.
    if (!panelChoiceBtns.empty() && panelChoiceBtns[0] != nullptr) {
        panelChoiceBtns[0]->Invoke();
    }
    Show(shopPlatform, true);
    // The level label stays hidden until BackButtonOnClick shows it again.
    if (LevelText != nullptr) {
        LevelText->GetNode().SetActive(false);
    }
}

void GUIManager::BackButtonOnClick() {
    Show(shopPlatform, false);
    Show(ShopPanel, false);
    if (LevelText != nullptr) {
        LevelText->GetNode().SetActive(true);
    }
}

void GUIManager::ClaimFixOnClick() {
    Claim();
}

void GUIManager::ClaimMoreOnClick() {
    Claim();
}

void GUIManager::Claim() {
    // Both buttons stay pressable until the scene has reloaded; a second press would
    // advance the level twice.
    if (claimed_) {
        return;
    }
    // The flag is set before the call, so a press arriving during GoNextLevel is ignored as well.
    // With no game manager it stays false, and a later press can still claim.
    if (GameManager* manager = GameManager::instance.Get()) {
        claimed_ = true;
        manager->GoNextLevel();
    }
}

void GUIManager::SelectedPanel(cw::RectTransform& rect) {
    rect.GetNode().SetAsLastSibling();
    // Each other panel moves to the front of the order in turn, so later entries end up lowest:
    // with A, B, C under one parent and B chosen, the order becomes C, A, B.
    for (cw::RectTransform* other : panels) {
        if (other != nullptr && other != &rect) {
            other->GetNode().SetAsFirstSibling();
        }
    }
    rect.GetNode().SetAsLastSibling();
}

void GUIManager::OnPointerDown(const cw::PointerEvent& eventData) {
    for (const cw::Button* button : panelChoiceBtns) {
        // Without a selected node every button is skipped and nothing is logged.
        if (button == nullptr || eventData.selectedNode == nullptr) {
            continue;
        }
        if (eventData.selectedNode->GetComponent<cw::Button>() == button) {
            Log().Info("{}", button->GetNode().Name());
        }
    }
}
