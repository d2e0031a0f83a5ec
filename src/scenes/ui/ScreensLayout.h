#pragma once

// The game scene's UI: one canvas with the screens of GUIManager (main screen, HUD, cube
// counter, level completed, level failed, shop and settings overlays, hint line), in
// drawing order, and over them all level 1's swipe hand. Element names are the node names the UI
// automation uses.
#include "scenes/ui/UiSprites.h"

#include <memory>

namespace cw {
class Node;
class Scene;
} // namespace cw

class GUIManager;
class TutorialHand;

namespace cubeway::scenes::ui {

// What the rest of the scene needs from the screens.
struct Screens {
    GUIManager* manager = nullptr;
    // Level 1's swipe hint (it needs the run's pointer reader).
    TutorialHand* tutorialHand = nullptr;
};

// Builds the canvas and its screens; shopPlatform is the shop's 3D display. With effects
// (the game is drawn), the money counter counts and coins fly to it after a claim.
Screens BuildScreens(cw::Scene& scene, const UiSprites& sprites, cw::Node& shopPlatform,
                     bool effects = false);

} // namespace cubeway::scenes::ui
