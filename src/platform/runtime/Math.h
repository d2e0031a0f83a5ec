#pragma once

// The small math vocabulary that game code uses: glm vectors and quaternions,
// plus the degree-based Euler helpers the game's rules are written in.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Forward is +z, up is +y, across is x.
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

// The identity rotation.
inline Quat IdentityQuat() {
    return Quat{1.0f, 0.0f, 0.0f, 0.0f};
}

// Rotation from Euler angles in degrees, applied z first, then x, then y
// (roll, pitch, yaw), the usual order for a y-up world.
Quat EulerDegrees(const Vec3& degrees);

// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of EulerDegrees.
Vec3 ToEulerDegrees(const Quat& rotation);

} // namespace cw
