#pragma once

// What a camera sees from: the pose and lens that the renderer draws the scene with.
#include "platform/runtime/Math.h"

namespace cw {

// A camera's pose in world space and its vertical field of view.
struct CameraView {
    Vec3 position{0.0f};
    Quat rotation = IdentityQuat();
    // Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    // Above 0: an orthographic lens that shows this many world units from the bottom of
    // the picture to its top (the field of view is then not used).
    float orthographicHeight = 0.0f;
};

// The view a fraction t (0 to 1) of the way from a to b: positions and fields of view
// linearly, rotations along the shortest arc.
CameraView BlendViews(const CameraView& a, const CameraView& b, float t);

} // namespace cw
