#pragma once

// The size a 3D text label is drawn at: its own cap height, made smaller where the text
// would not fit its fit width, and, for a label kept on screen, smaller again when the
// camera is so close that the text would run past the sides of the screen. Needs no GL:
// the renderer draws with it and tests check labels with it.
#include "platform/runtime/Math.h"
#include "platform/ui/TextFit.h"

namespace cw {

class TextLabel;

struct LabelFit {
    // The share of the screen's width kept free beside a label kept on screen, each side.
    static constexpr float kScreenMargin = 0.04f;
    // A label kept on screen is drawn at least this share of its size.
    static constexpr float kSmallestShare = 0.2f;

    // capRatio: a capital's height over the line height of the face the label is drawn in
    // (bold). model: the label's world transform; viewProjection: the camera's (used only
    // for a label kept on screen). Returns the cap height to draw at, in the node's units.
    static float DrawnSize(const TextLabel& label, float capRatio, const MeasureText& measure,
                           const Mat4& model, const Mat4& viewProjection);

    // Whether a text half halfWidth wide (node units) on each side of the label's origin
    // lies inside the screen's sides less the margin; true when the label is behind the
    // camera (it is not drawn then).
    static bool InsideScreenSides(float halfWidth, const Mat4& model, const Mat4& viewProjection);
};

} // namespace cw
