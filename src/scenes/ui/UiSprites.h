#pragma once

// The game's UI sprites, drawn by our own code when the game starts (nothing is loaded
// from image files) and shared by every load of the game scene: panel and button
// shapes (white or lightly shaded, tinted by the images that show them), the shop's cell
// and tab looks, the settings switches and the icons.
#include "platform/ui/Sprite.h"

#include <array>
#include <memory>
#include <stop_token>
#include <vector>

namespace cw {
class Resources;
} // namespace cw

namespace cubeway::scenes::ui {

struct UiSprites {
    // Shapes.
    cw::SharedSprite panel;     // rounded rectangle, white
    cw::SharedSprite panelSoft; // rounded rectangle with a top highlight
    cw::SharedSprite button;    // raised button with a darker lower lip
    cw::SharedSprite pill;      // fully rounded bar
    cw::SharedSprite circle;    // filled disc
    cw::SharedSprite progressTrack;
    cw::SharedSprite progressFill;
    cw::SharedSprite indicator; // a knob with a ring
    cw::SharedSprite vignette;  // soft dark gradient for overlays
    // Icons (white on transparent, tinted by their images).
    cw::SharedSprite coin;
    cw::SharedSprite cube;
    cw::SharedSprite gear;
    cw::SharedSprite cart;
    cw::SharedSprite back;
    cw::SharedSprite close;
    cw::SharedSprite hand;
    // Level 1's swipe hint: a pointing hand (white, inked outline, a soft shadow under the
    // palm), the index fingertip near the top centre.
    cw::SharedSprite swipeHand;
    cw::SharedSprite arrowUp;
    cw::SharedSprite gift;
    cw::SharedSprite check;
    cw::SharedSprite star;
    // Shop: cell backgrounds (plain, free, selected), button backs (price, free), button
    // icons (coin, gift), tab looks.
    std::array<cw::SharedSprite, 3> cellBackgrounds;
    std::array<cw::SharedSprite, 2> cellButtons;
    std::array<cw::SharedSprite, 2> cellButtonIcons;
    cw::SharedSprite tabSelected;
    cw::SharedSprite tabUnselected;
    // Settings: the icons of sound, music and haptics (0..2) and their switches (3..5),
    // on and off.
    std::array<cw::SharedSprite, 6> settingsOn;
    std::array<cw::SharedSprite, 6> settingsOff;
    // The shop's thumbnails per category (Default, Epic, Gorgeous), six each, named with
    // their series names; drawn from the material assets.
    std::array<std::vector<cw::SharedSprite>, 3> thumbnails;
};

// Draws every sprite, the thumbnails from the material assets under resources (done once
// per run of the program).
std::shared_ptr<const UiSprites> MakeUiSprites(const cw::Resources& resources);

// Paints the sprites now, the main screen's shapes and icons first and the shop's
// thumbnails last, until stop is requested. Each is otherwise painted when first read,
// which for a drawn run is in the frame that first shows it (the main screen's first
// frame painted most of them); one left unpainted here is painted then. Nothing else may
// read the sprites while it runs.
void PaintAll(const UiSprites& sprites, const std::stop_token& stop);

} // namespace cubeway::scenes::ui
