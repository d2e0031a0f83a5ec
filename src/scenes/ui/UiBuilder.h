#pragma once

// Small builders for the authored screens: rectangles, images, texts and buttons placed
// in canvas units (1080 x 1920 reference, origin bottom-left, y up) relative to an anchor
// point of their parent.
#include "platform/runtime/Math.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

#include <string>

namespace cw {
class Button;
class Node;
class RectTransform;
} // namespace cw

namespace cubeway::scenes::ui {

// Anchor points of a parent rectangle.
namespace anchor {
inline constexpr cw::Vec2 kCenter{0.5f, 0.5f};
inline constexpr cw::Vec2 kTop{0.5f, 1.0f};
inline constexpr cw::Vec2 kBottom{0.5f, 0.0f};
inline constexpr cw::Vec2 kTopLeft{0.0f, 1.0f};
inline constexpr cw::Vec2 kTopRight{1.0f, 1.0f};
inline constexpr cw::Vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr cw::Vec2 kBottomRight{1.0f, 0.0f};
inline constexpr cw::Vec2 kLeft{0.0f, 0.5f};
inline constexpr cw::Vec2 kRight{1.0f, 0.5f};
} // namespace anchor

// Colours of the screens.
namespace colors {
inline constexpr cw::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr cw::Vec4 kInk{0.13f, 0.15f, 0.28f, 1.0f};
inline constexpr cw::Vec4 kInkSoft{0.36f, 0.40f, 0.55f, 1.0f};
inline constexpr cw::Vec4 kGreen{0.30f, 0.80f, 0.42f, 1.0f};
inline constexpr cw::Vec4 kBlue{0.26f, 0.56f, 0.96f, 1.0f};
inline constexpr cw::Vec4 kOrange{1.00f, 0.62f, 0.18f, 1.0f};
inline constexpr cw::Vec4 kPurple{0.55f, 0.38f, 0.90f, 1.0f};
inline constexpr cw::Vec4 kGold{1.00f, 0.80f, 0.22f, 1.0f};
// A star not (yet) earned.
inline constexpr cw::Vec4 kStarEmpty{0.10f, 0.12f, 0.24f, 0.55f};
inline constexpr cw::Vec4 kPanel{0.97f, 0.97f, 1.00f, 1.0f};
inline constexpr cw::Vec4 kDim{0.05f, 0.06f, 0.12f, 0.72f};
inline constexpr cw::Vec4 kBar{0.10f, 0.12f, 0.24f, 0.45f};
inline constexpr cw::Vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
} // namespace colors

// A child rectangle of size at pos from the anchor point of parent (the pivot is the
// rectangle's centre unless given).
cw::RectTransform& AddRect(cw::Node& parent, const std::string& name, cw::Vec2 anchorPoint,
                           cw::Vec2 size, cw::Vec2 pos, cw::Vec2 pivot = anchor::kCenter);
// A child rectangle covering the whole parent, inset by margin.
cw::RectTransform& AddStretch(cw::Node& parent, const std::string& name, float margin = 0.0f);
// A child image; a sprite of nullptr draws a flat rectangle in the colour.
cw::Image& AddImage(cw::Node& parent, const std::string& name, cw::SharedSprite sprite,
                    cw::Vec4 color, cw::Vec2 anchorPoint, cw::Vec2 size, cw::Vec2 pos);
// A child image covering the parent.
cw::Image& AddBackground(cw::Node& parent, const std::string& name, cw::SharedSprite sprite,
                         cw::Vec4 color, float margin = 0.0f);
// A child text.
cw::Text& AddText(cw::Node& parent, const std::string& name, const std::string& text,
                  float fontSize, cw::Vec4 color, cw::Vec2 anchorPoint, cw::Vec2 size, cw::Vec2 pos,
                  cw::Text::Alignment alignment = cw::Text::Alignment::Center, bool bold = true);
// A child button: an image (the button's look) with a cw::Button.
cw::Button& AddButton(cw::Node& parent, const std::string& name, cw::SharedSprite sprite,
                      cw::Vec4 color, cw::Vec2 anchorPoint, cw::Vec2 size, cw::Vec2 pos);

} // namespace cubeway::scenes::ui
