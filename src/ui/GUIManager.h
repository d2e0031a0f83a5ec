#pragma once

// The screens of the game scene: the main screen before a run (level, money, tap to
// play, the two upgrades, shop and settings buttons, version), the HUD during the run
// (cube counter, progress), the level-completed screen with its claim buttons, the
// level-failed screen, the shop and settings overlays and a transient hint line.
//
// One GUIManager lives per load of the game scene, so its counters start afresh each
// level. It counts the cubes stacked during the run and writes the count into the
// player model (the count drives the money paid at the level end). The two upgrade
// tracks (income multiplier and free cube) are in GUIManagerUpgrades.cpp.
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"
#include "platform/ui/PointerEvents.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cw {
class Button;
class Image;
class Node;
class RectTransform;
class Text;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines

class Model;
class ProgessComponent;
class ShopCell;

class GUIManager final : public cw::Component, public cw::PointerDownHandler {
public:
    // ---- screens (set by the scene) ----------------------------------------------------
    cw::Node* mainUI = nullptr;
    cw::Node* InGameUI = nullptr;
    cw::Node* LevelFailed = nullptr;
    // Carries the two claim buttons.
    cw::Node* LevelCompleted = nullptr;
    cw::Node* ShopPanel = nullptr;
    cw::Node* SettingsPanel = nullptr;
    // Holds the cube counter during the run.
    cw::Node* CubePanel = nullptr;
    // "LEVEL " and the level number.
    cw::Text* LevelText = nullptr;
    // The money, with its punch animation on the same node.
    cw::Text* MoneyAmount = nullptr;
    // The two upgrade buttons (each rectangle carries its button).
    cw::RectTransform* FreeCubePanel = nullptr;
    cw::RectTransform* IncomeMultiplierPanel = nullptr;
    cw::Text* FreeCubeTxt = nullptr;
    cw::Text* IncomeMultiplierTxt = nullptr;
    cw::Text* IncomeMultiplierPriceTxt = nullptr;
    cw::Text* FreeCubePriceTxt = nullptr;
    cw::Button* BigTapToPlayButton = nullptr;
    // The completed screen's first claim button.
    cw::Button* ClaimFixButton = nullptr;
    // The hint line, hidden when idle.
    cw::Text* HintText = nullptr;
    // Run progress on the HUD.
    ProgessComponent* ProgressBar = nullptr;
    ProgessComponent* Indicator = nullptr;
    // The cube counter, with its punch animation on the same node.
    cw::Text* cubeCount = nullptr;
    // Choose which of panels is on top (the shop's category tabs); at least 3 each.
    std::vector<cw::Button*> panelChoiceBtns;
    std::vector<cw::RectTransform*> panels;
    // "v " and the application's version.
    cw::Text* versionTxt = nullptr;
    // The shop's 3D display, shown only while the shop is open.
    cw::Node* shopPlatform = nullptr;
    // Key images of the main screen and the HUD; no key counter has any behaviour.
    std::vector<cw::Image*> KeySprites;
    std::vector<cw::Image*> KeySpritesInGame;

    // ---- notification hooks (invoked only when something is attached) -------------------
    std::function<void()> onTapToPlayClicked;
    std::function<void()> onSettingsClicked;
    std::function<void()> onShopClicked;

    // ---- upgrade state ----------------------------------------------------------------
    // The shared price list: entry k raises a track from level k to k + 1.
    std::array<std::int32_t, 11> _money{150,  240,  380,  600,  950,  1500,
                                        2500, 4000, 6400, 9000, 15000};
    std::int32_t incomeIndex = 0;
    std::int32_t freeCubeIndex = 0;

    // ---- properties ---------------------------------------------------------------------
    void SetModel(Model* value) { model = value; }
    Model* GetModel() const { return model; }
    void levelIndex(std::int32_t value) { UpdateLevelIndex(value); }
    void moneyAmount(std::int32_t value) { UpdateMoneyAmont(value); }
    void keyCount(std::int32_t /*value*/) {}
    // Cubes stacked during this run.
    std::int32_t CubeCountValue() const { return cube_count; }

    // ---- hooks ---------------------------------------------------------------------------
    // Registers with the game manager and subscribes the three handlers.
    void OnCreate() override;
    // Unsubscribes them.
    void OnDeactivate() override;
    // Upgrade start-up, panel choice wiring, version label.
    void OnStart() override;

    // ---- operations ----------------------------------------------------------------------
    void OpenMainUI(std::int32_t level, std::int32_t keyCount, std::int32_t money);
    void OpenInGameUI();
    // onLevelCompleted: HUD hidden, the completed screen shown 1.5 s later.
    void OpenLevelCompleted(std::int32_t i);
    void OpenLevelFailed();
    void OpenSettingsPanel();
    void UpdateLevelIndex(std::int32_t level);
    void SetLevelIndex(std::int32_t level) { UpdateLevelIndex(level); }
    void UpdateMoneyAmont(std::int32_t money);
    void SetMoneyAmount(std::int32_t money) { UpdateMoneyAmont(money); }
    void UpdateKeyCount(std::int32_t /*keyCount*/) {}
    void SetKeyCount(std::int32_t /*keyCount*/) {}
    // onObjectStacked: one more cube counted, also in the model.
    void IncreaseCubeCount(qv::tarn::globalDefines::StackObject& obj);
    void PlayCubeCountAnimation();
    void PlayScoreAnimation();
    // Shows a message on the hint line for 1.5 s.
    void FalseChoiceCallBack(const std::string& message);

    // Click handlers.
    void TapToPlayOnclick();
    void SettingsOnClick();
    void ShopOnClick();
    void BackButtonOnClick();
    void ClaimFixOnClick();
    void ClaimMoreOnClick();
    // Brings one of panels to the top of the panel stack.
    void SelectedPanel(cw::RectTransform& rect);
    // Logs the name of a panel choice button when the press selected it.
    void OnPointerDown(const cw::PointerEvent& eventData) override;

    // The upgrades (GUIManagerUpgrades.cpp).
    void InComMultiplierOnClick();
    void FreeCubeOnClick();
    // onShopItemPurchased: pays the cell's category price.
    void ShopItemPurchased(ShopCell& shopCell);

private:
    cw::Routine ShowHint(std::string message);
    void Claim();
    // The upgrade panel's start-up, its first step and the rest.
    void CheckFreeCubeAffordable();
    void StartUpgrades();
    void ShowMoneyAndStore(std::int32_t money);

    Model* model = nullptr;
    std::int32_t cube_count = 0;
    // A claim already reloads the scene; later presses are ignored.
    bool claimed_ = false;
    // Subscribed once, at creation; cleared at the first deactivation.
    cw::Subscriptions subscriptions_;
};
