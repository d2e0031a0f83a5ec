#pragma once

// Best-fit text: a label is drawn at the largest size from its maximum down to its minimum
// at which its text fits a box, so that a text too long for its place shrinks rather than
// being cut. Sizes are line heights. Measuring belongs to whoever has the glyphs (the
// renderer's atlas); this piece only decides the size, so it runs without a font too.
#include "platform/runtime/Math.h"

#include <functional>
#include <string_view>

namespace cw {

class Text;

// The block a string takes at a line height: the widest line's width and the line count
// times the line height.
using MeasureText = std::function<Vec2(std::string_view text, float lineHeight, bool bold)>;

// Whether the block of size block fits box (a small tolerance for rounding).
bool BlockFits(Vec2 block, Vec2 box);

// The largest line height in [minSize, maxSize] at which the text fits box, or minSize when
// even that does not fit (the text is then clipped). A box component of 0 or less is no
// limit on that axis.
float BestFitSize(std::string_view text, bool bold, float maxSize, float minSize, Vec2 box,
                  const MeasureText& measure);

// The line height a UI text is drawn at in a rectangle of size box: its fontSize, or with
// bestFit the best fit between minFontSize and fontSize.
float DrawnFontSize(const Text& text, Vec2 box, const MeasureText& measure);

} // namespace cw
