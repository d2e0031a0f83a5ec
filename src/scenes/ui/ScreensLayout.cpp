/*
 * Builds the game's user interface as a tree of nodes under one canvas and hands the pieces that
 * change during play to GUIManager through its pointer fields. BuildScreens creates the canvas and
 * the manager, then runs the builders in turn; those here add their nodes, store the addresses and
 * route button presses back to the component that handles them. The order of the calls matters
 * twice: later siblings draw over earlier ones, and some steps read what earlier ones stored. The
 * run display, the result screens and the pause overlay start inactive, while the main screen is
 * left active.
 */
#include "scenes/ui/ScreensLayout.h"

#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LabelAnimation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "scenes/ui/SettingsLayout.h"
#include "scenes/ui/ShopLayout.h"
#include "scenes/ui/UiBuilder.h"
#include "ui/GUIManager.h"
#include "ui/LevelReward.h"
#include "ui/MainPanel.h"
#include "ui/MoneyCounter.h"
#include "ui/PauseMenu.h"
#include "ui/ProgressBar.h"
#include "ui/ProgressIndicator.h"
#include "ui/TutorialHand.h"

namespace cubeway::scenes::ui {
namespace {

using cw::Vec2;
using Align = cw::Text::Alignment;

// An icon and a label side by side on a pill: the money and the cube counter.
cw::Text& AddCounterPill(cw::Node& parent, const std::string& name, const std::string& labelName,
                         const UiSprites& sprites, const cw::SharedSprite& icon, Vec2 anchorPoint,
                         Vec2 pos) {
    // The pill and its icon let presses through, so a touch on them reaches whatever lies below,
    // such as the main screen's touch surface.
    cw::Image& pill =
        AddImage(parent, name, sprites.pill, colors::kBar, anchorPoint, {330, 110}, pos);
    pill.raycastTarget = false;
    // AddMoneyCounter finds the money icon by this composed name, "MoneyPanelIcon". Changing the
    // suffix would leave the flying coins without a target.
    AddImage(pill.GetNode(), name + "Icon", icon, colors::kGold, anchor::kLeft, {84, 84}, {56, 0})
        .raycastTarget = false;
    cw::Text& label = AddText(pill.GetNode(), labelName, "0", 64, colors::kWhite, anchor::kLeft,
                              {220, 90}, {210, 0}, Align::Left);
    label.GetNode().AddComponent<cw::LabelAnimation>();
    return label;
}

// One upgrade button: title, current value, price with a coin.
cw::RectTransform& AddUpgrade(cw::Node& parent, const std::string& name, const std::string& title,
                              const UiSprites& sprites, cw::Vec4 color, Vec2 pos,
                              cw::Text*& valueText, cw::Text*& priceText,
                              const std::string& valueName, const std::string& priceName) {
    // valueText and priceText refer to the caller's pointers, so the assignments below fill the
    // GUIManager fields passed in. Both have the same type, so swapping them at a call would still
    // compile.
    cw::Button& button =
        AddButton(parent, name, sprites.button, color, anchor::kBottom, {430, 300}, pos);
    cw::Node& node = button.GetNode();
    AddText(node, name + "Title", title, 44, colors::kWhite, anchor::kTop, {400, 60}, {0, -50});
    valueText =
        &AddText(node, valueName, "", 86, colors::kWhite, anchor::kCenter, {400, 100}, {0, 10});
    cw::Image& price = AddImage(node, name + "Price", sprites.pill, colors::kBar, anchor::kBottom,
                                {300, 80}, {0, 62});
    price.raycastTarget = false;
    AddImage(price.GetNode(), name + "Coin", sprites.coin, colors::kWhite, anchor::kLeft, {60, 60},
             {44, 0})
        .raycastTarget = false;
    priceText = &AddText(price.GetNode(), priceName, "", 48, colors::kWhite, anchor::kCenter,
                         {200, 70}, {24, 0});
    // The rect sits on the button's own node, so the caller can get the Button back from it and
    // add the press handler.
    return *node.GetComponent<cw::RectTransform>();
}

void BuildMainScreen(cw::Node& root, GUIManager& gui, const UiSprites& sprites) {
    cw::Node& main = AddStretch(root, "mainUI").GetNode();
    gui.mainUI = &main;
    // The touch surface that starts the run: everything of the main screen lies on it.
    cw::Image& surface = AddBackground(main, "MainPanel", nullptr, colors::kClear);
    // The surface is created before the texts and buttons, so they lie over it; added after them,
    // it would cover them.
    surface.GetNode().AddComponent<MainPanel>();

    // Just above TAP TO PLAY: higher up it covered the first gate and its steering hint.
    gui.LevelText =
        &AddText(main, "LevelText", "", 110, colors::kWhite, anchor::kBottom, {900, 140}, {0, 975});
    gui.MoneyAmount = &AddCounterPill(main, "MoneyPanel", "MoneyAmount", sprites, sprites.coin,
                                      anchor::kTopRight, {-205, -110});

    cw::Button& settings = AddButton(main, "SettingsButton", sprites.circle, colors::kBar,
                                     anchor::kTopLeft, {130, 130}, {100, -110});
    AddImage(settings.GetNode(), "SettingsIcon", sprites.gear, colors::kWhite, anchor::kCenter,
             {86, 86}, {0, 0})
        .raycastTarget = false;
    // The handler refers to the manager rather than copying it. The manager sits on an ancestor of
    // the button, so both belong to one tree.
    settings.AddListener([&gui] { gui.SettingsOnClick(); });

    cw::Button& shop = AddButton(main, "ShopButton", sprites.circle, colors::kPurple,
                                 anchor::kTopLeft, {130, 130}, {100, -270});
    AddImage(shop.GetNode(), "ShopIcon", sprites.cart, colors::kWhite, anchor::kCenter, {86, 86},
             {0, 0})
        .raycastTarget = false;
    shop.AddListener([&gui] { gui.ShopOnClick(); });

    cw::Button& tap = AddButton(main, "BigTapToPlayButton", sprites.button, colors::kGreen,
                                anchor::kBottom, {760, 210}, {0, 760});
    AddText(tap.GetNode(), "TapToPlayLabel", "TAP TO PLAY", 80, colors::kWhite, anchor::kCenter,
            {700, 120}, {40, 8});
    AddImage(tap.GetNode(), "TapToPlayHand", sprites.hand, colors::kWhite, anchor::kLeft,
             {110, 110}, {90, 8})
        .raycastTarget = false;
    tap.AddListener([&gui] { gui.TapToPlayOnclick(); });
    gui.BigTapToPlayButton = &tap;

    // The two upgrade panels stand 480 apart (x -240 and 240) and are 430 wide, which leaves a gap
    // of 50. Their value and price texts start empty.
    cw::RectTransform& income =
        AddUpgrade(main, "IncomeMultiplierPanel", "INCOME", sprites, colors::kBlue, {-240, 330},
                   gui.IncomeMultiplierTxt, gui.IncomeMultiplierPriceTxt, "IncomeMultiplierTxt",
                   "IncomeMultiplierPriceTxt");
    income.GetNode().GetComponent<cw::Button>()->AddListener(
        [&gui] { gui.InComMultiplierOnClick(); });
    gui.IncomeMultiplierPanel = &income;
    cw::RectTransform& freeCube =
        AddUpgrade(main, "FreeCubePanel", "START CUBE", sprites, colors::kOrange, {240, 330},
                   gui.FreeCubeTxt, gui.FreeCubePriceTxt, "FreeCubeTxt", "FreeCubePriceTxt");
    freeCube.GetNode().GetComponent<cw::Button>()->AddListener([&gui] { gui.FreeCubeOnClick(); });
    gui.FreeCubePanel = &freeCube;

    gui.versionTxt = &AddText(main, "versionTxt", "v", 34, cw::Vec4{1, 1, 1, 0.7f},
                              anchor::kBottomRight, {300, 50}, {-170, 45}, Align::Right, false);
}

void BuildHud(cw::Node& root, GUIManager& gui, const UiSprites& sprites) {
    cw::Node& hud = AddStretch(root, "InGameUI").GetNode();
    gui.InGameUI = &hud;
    // In the top row beside the cube counter, in the sky: lower down it lay over the
    // calculator on the horizon and over the first gate's hints.
    cw::Image& track = AddImage(hud, "ProgressTrack", sprites.progressTrack, colors::kBar,
                                anchor::kTopRight, {560, 44}, {-345, -110});
    track.raycastTarget = false;
    cw::Image& fill =
        AddBackground(track.GetNode(), "ProgressFill", sprites.progressFill, colors::kGreen, 6.0f);
    fill.raycastTarget = false;
    fill.fillMethod = cw::Image::FillMethod::Horizontal;
    fill.SetFillAmount(0.0f);
    auto& bar = track.GetNode().CreateChild("ProgressBar").AddComponent<::ProgressBar>();
    bar.filledImage = &fill;
    gui.ProgressBar = &bar;

    // The knob slides along the track: its anchored x is the distance from the track's
    // left end.
    auto& knobRect = AddRect(track.GetNode(), "IndicatorKnob", anchor::kLeft, {84, 84}, {0, 0});
    knobRect.GetNode().AddComponent<cw::Image>(sprites.indicator, colors::kWhite).raycastTarget =
        false;
    // The component gets two rects: the knob's and the track's. The knob is a child of the track,
    // anchored to its left end, so its x is already in the track's space.
    auto& indicator = track.GetNode().CreateChild("Indicator").AddComponent<ProgressIndicator>();
    indicator.indicator = &knobRect;
    indicator.progressBar = track.GetNode().GetComponent<cw::RectTransform>();
    gui.Indicator = &indicator;
    hud.SetActive(false);

    // The cube counter hangs under the root and not under InGameUI, so it can be shown or hidden
    // apart from the progress bar.
    cw::Node& cubes = AddStretch(root, "CubePanel").GetNode();
    gui.CubePanel = &cubes;
    gui.cubeCount = &AddCounterPill(cubes, "CubeCounter", "cubeCount", sprites, sprites.cube,
                                    anchor::kTopLeft, {205, -110});
    cubes.SetActive(false);
}

void BuildLevelCompleted(cw::Node& root, GUIManager& gui, const UiSprites& sprites) {
    cw::Image& screen = AddBackground(root, "LevelCompleted", sprites.vignette, colors::kWhite);
    cw::Node& node = screen.GetNode();
    gui.LevelCompleted = &node;
    // Each star is a dim outline with a gold fill over it that fills from the left as the
    // star is earned (LevelReward).
    auto& reward = node.AddComponent<LevelReward>();
    for (int i = 0; i < LevelReward::kStars; ++i) {
        // Stars 0, 1 and 2 land at x -200, 0 and 200. Star 1 is the middle one, 210 wide against
        // 170 and 50 higher. The offset i - 1 centres a row of three, so another kStars needs new
        // positions.
        const float x = static_cast<float>(i - 1) * 200.0f;
        const float y = i == 1 ? 420.0f : 370.0f;
        const float side = i == 1 ? 210.0f : 170.0f;
        const std::string name = "Star" + std::to_string(i);
        cw::Image& star = AddImage(node, name, sprites.star, colors::kStarEmpty, anchor::kCenter,
                                   {side, side}, {x, y});
        star.raycastTarget = false;
        cw::Image& fill = AddBackground(star.GetNode(), name + "Fill", sprites.star, colors::kGold);
        fill.raycastTarget = false;
        fill.fillMethod = cw::Image::FillMethod::Horizontal;
        fill.SetFillAmount(0.0f);
        // Index 0 is the leftmost star, as x grows with i.
        reward.starFills[static_cast<std::size_t>(i)] = &fill;
    }
    AddText(node, "CompletedTitle", "LEVEL COMPLETED!", 100, colors::kWhite, anchor::kCenter,
            {1000, 140}, {0, 180});
    // The level's pay, "+N" beside a coin; the widest pay ("+2147483647") fits its box.
    cw::RectTransform& earned =
        AddRect(node, "MoneyEarnedPanel", anchor::kCenter, {760, 130}, {0, 10});
    AddImage(earned.GetNode(), "MoneyEarnedIcon", sprites.coin, colors::kGold, anchor::kLeft,
             {100, 100}, {60, 0})
        .raycastTarget = false;
    // Left alignment keeps the text's start beside the coin while the number grows to the right.
    reward.moneyEarned = &AddText(earned.GetNode(), "MoneyEarned", "+0", 96, colors::kGold,
                                  anchor::kLeft, {620, 120}, {430, 0}, Align::Left);
    cw::Button& claim = AddButton(node, "ClaimFixButton", sprites.button, colors::kGreen,
                                  anchor::kCenter, {640, 190}, {0, -220});
    AddText(claim.GetNode(), "ClaimFixLabel", "CLAIM", 78, colors::kWhite, anchor::kCenter,
            {600, 120}, {0, 8});
    claim.AddListener([&gui] { gui.ClaimFixOnClick(); });
    gui.ClaimFixButton = &claim;
    // The second claim does the same as the first; it reads as the plain way on.
    cw::Button& more = AddButton(node, "ClaimMoreButton", sprites.pill, cw::Vec4{1, 1, 1, 0.22f},
                                 anchor::kCenter, {460, 120}, {0, -430});
    AddText(more.GetNode(), "ClaimMoreLabel", "CONTINUE", 52, colors::kWhite, anchor::kCenter,
            {420, 90}, {0, 0});
    more.AddListener([&gui] { gui.ClaimMoreOnClick(); });
    node.SetActive(false);
}

// The drawn money counter and, over the rest of the main screen, the layer its coins fly in.
void AddMoneyCounter(GUIManager& gui, const UiSprites& sprites) {
    // BuildMainScreen must have run before this, as it sets both MoneyAmount and mainUI.
    cw::Node& label = gui.MoneyAmount->GetNode();
    auto& counter = label.AddComponent<MoneyCounter>();
    counter.coinLayer = &AddStretch(*gui.mainUI, "CoinLayer");
    // The label's parent is the pill and the icon is the label's sibling (see AddCounterPill). If
    // either lookup fails, coinTarget is not assigned.
    if (cw::Node* icon = label.Parent() ? label.Parent()->FindChild("MoneyPanelIcon") : nullptr) {
        counter.coinTarget = icon->GetComponent<cw::RectTransform>();
    }
    counter.coinSprite = sprites.coin;
}

void BuildLevelFailed(cw::Node& root, GUIManager& gui, const UiSprites& sprites) {
    cw::Image& screen = AddBackground(root, "LevelFailed", sprites.vignette, colors::kWhite);
    AddText(screen.GetNode(), "FailedTitle", "LEVEL FAILED", 100, colors::kWhite, anchor::kCenter,
            {1000, 140}, {0, 120});
    gui.LevelFailed = &screen.GetNode();
    screen.GetNode().SetActive(false);
}

// The pause menu and its "TAP TO CONTINUE" overlay (see ui/PauseMenu.h), above every
// other screen.
void BuildPause(cw::Node& root, GUIManager& gui, const SettingsParts& settings) {
    // The component goes on the root, not on the overlay, so switching the overlay off leaves the
    // menu's own node active.
    auto& menu = root.AddComponent<PauseMenu>();
    menu.screens = &gui;
    menu.settings = settings.manager;
    menu.settingsTitle = settings.title;
    menu.settingsCloseLabel = settings.closeLabel;
    cw::Image& dim = AddBackground(root, "TapToContinue", nullptr, colors::kDim);
    auto& button = dim.GetNode().AddComponent<cw::Button>();
    // The button is attached directly to the dimmed background, so its graphic is set by hand, and
    // a tap on the background continues the run.
    button.targetGraphic = &dim;
    // Although menu is a local reference, the capture refers to the component itself and stays
    // valid after this function returns.
    button.AddListener([&menu] { menu.Continue(); });
    AddText(dim.GetNode(), "TapToContinueText", "TAP TO CONTINUE", 96, colors::kWhite,
            anchor::kCenter, {1000, 140}, {0, 0});
    menu.tapToContinue = &dim.GetNode();
    dim.GetNode().SetActive(false);
}

// The canvas's last child, so that it draws over the HUD and every screen. The hand takes
// no presses: a drag through it steers the run.
TutorialHand& BuildTutorialHand(cw::Node& canvasNode, const UiSprites& sprites) {
    cw::Node& layer = AddStretch(canvasNode, "TutorialHandLayer").GetNode();
    // The component sits on the layer, which stays active; on the hand it would be switched off
    // along with the image.
    auto& tutorial = layer.AddComponent<TutorialHand>();
    // In the lower third (below 640), under the runner, where the thumb steers.
    cw::Image& hand = AddImage(layer, "TutorialHand", sprites.swipeHand, colors::kWhite,
                               anchor::kBottom, {280, 280}, {0, 260});
    hand.raycastTarget = false;
    hand.GetNode().SetActive(false);
    tutorial.hand = &hand;
    return tutorial;
}

} // namespace

Screens BuildScreens(cw::Scene& scene, const UiSprites& sprites, cw::Node& shopPlatform,
                     bool effects) {
    cw::Node& canvasNode = scene.CreateNode("Canvas");
    canvasNode.AddComponent<cw::Canvas>();
    canvasNode.AddComponent<cw::UiEventSystem>();

    cw::Node& root = AddStretch(canvasNode, "GUIManager").GetNode();
    auto& gui = root.AddComponent<GUIManager>();
    // The platform node belongs to the caller and is kept by address, so it must outlive the
    // manager's use of it.
    gui.shopPlatform = &shopPlatform;

    // This goes first: the screens built later draw over it, and AddMoneyCounter reads the
    // pointers it stores.
    BuildMainScreen(root, gui, sprites);
    BuildHud(root, gui, sprites);
    BuildLevelCompleted(root, gui, sprites);
    BuildLevelFailed(root, gui, sprites);
    BuildShop(root, gui, sprites);
    // BuildPause needs these parts, so the settings are built before the pause menu.
    const SettingsParts settings = BuildSettings(root, gui, sprites);
    // The hint hangs directly under the root, so it does not depend on which screen is active. It
    // draws over the screens built so far, while the pause overlay, added later, covers it.
    gui.HintText =
        &AddText(root, "HintText", "", 56, colors::kWhite, anchor::kCenter, {1000, 100}, {0, -120});
    gui.HintText->GetNode().SetActive(false);
    // Without effects the money text is still built and known to the manager; just the
    // MoneyCounter component and its coin layer are left out.
    if (effects) {
        AddMoneyCounter(gui, sprites);
    }
    BuildPause(root, gui, settings);
    // Building the hand here, after everything else, makes its layer the canvas's last child. The
    // result holds addresses of components in the scene, so it must not be used once their nodes
    // are gone.
    return {&gui, &BuildTutorialHand(canvasNode, sprites)};
}

} // namespace cubeway::scenes::ui
