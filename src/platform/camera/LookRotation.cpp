#include "platform/camera/LookRotation.h"

#include <cmath>

namespace cw {
namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// True when a and b (unit length) are parallel within float noise.
bool Parallel(const Vec3& a, const Vec3& b) {
    return glm::length(glm::cross(a, b)) < 1e-6f;
}

} // namespace

std::optional<Quat> LookRotation(const Vec3& direction, const Vec3& up) {
    const float length = glm::length(direction);
    if (!Finite(direction) || !(length > 1e-6f)) {
        return std::nullopt;
    }
    const Vec3 forward = direction / length;
    Vec3 upward = Finite(up) && glm::length(up) > 1e-6f ? glm::normalize(up) : kUp;
    if (Parallel(forward, upward)) {
        upward = Parallel(forward, kForward) ? kRight : kForward;
    }
    // Columns: right, up, forward, with forward along +z (left-handed look-at).
    const Vec3 right = glm::normalize(glm::cross(upward, forward));
    const Vec3 trueUp = glm::cross(forward, right);
    glm::mat3 basis;
    basis[0] = right;
    basis[1] = trueUp;
    basis[2] = forward;
    return glm::normalize(glm::quat_cast(basis));
}

} // namespace cw
