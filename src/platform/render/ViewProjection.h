#pragma once

// The matrix that takes world positions to the clip space of a camera's picture: the
// left-handed view of the camera's pose (x right, y up, z forward, like the world) times
// a left-handed perspective with depth from -1 to 1 (or, for a view with an orthographic
// height, a left-handed orthographic projection of that height). The renderer draws with it, and
// checks of what the player sees (a label whole on screen) project with it.
#include "platform/camera/CameraView.h"
#include "platform/runtime/Math.h"

namespace cw {

// aspect: width over height of the picture; the planes in world units.
Mat4 ViewProjection(const CameraView& view, float aspect, float nearPlane, float farPlane);

} // namespace cw
