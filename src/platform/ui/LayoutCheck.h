#pragma once

// A check of a laid-out UI, for tests: walks the active elements of a canvas at its
// current screen size and reports
// - every text that does not fit its rectangle at the size it is drawn at (a best-fit
//   text that does not fit even at its minimum), and every text that runs past the
//   canvas, so a player would see it cut;
// - every two elements that take presses and overlap where neither is meant to lie on
//   the other.
// An element takes presses when an enabled graphic on it is a raycast target: a press
// on it goes to it and not to what is beneath. Two such elements may overlap when
// - one is inside the other in the tree (a button on its panel);
// - one without a button wholly holds the other: the later one lies on a surface (the
//   buttons of a touch surface), or a later surface wholly covers the earlier one (a
//   modal's dimmed backdrop over the screen it dims);
// - a surface drawn between them, around the later one, covers where they overlap (the
//   page on top of a stack of pages).
// Siblings that partly overlap, and buttons over buttons, are reported.
#include "platform/ui/TextFit.h"

#include <string>
#include <vector>

namespace cw {

class Canvas;

// One problem found, as text naming the elements (by their node path) and the sizes.
struct LayoutFinding {
    enum class Kind { ClippedText, OffCanvasText, Overlap };
    Kind kind;
    std::string what;
};

// The findings of the canvas's active elements at its current screen size, in drawing
// order.
std::vector<LayoutFinding> CheckLayout(const Canvas& canvas, const MeasureText& measure);

} // namespace cw
