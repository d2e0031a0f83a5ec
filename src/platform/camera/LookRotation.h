#pragma once

// Turning a node to face a point, in the world's convention (forward +z, up +y).
#include "platform/runtime/Math.h"

#include <optional>

namespace cw {

// The rotation whose forward axis points along direction and whose up axis leans toward
// up. When direction is parallel to up, the world's forward serves as up instead (the
// world's right when direction is parallel to both). Empty for a zero or non-finite
// direction, which faces nowhere.
std::optional<Quat> LookRotation(const Vec3& direction, const Vec3& up = kUp);

} // namespace cw
