#include "platform/tween/RotatePath.h"

#include <cmath>

namespace cw {

namespace {

// The short way from `from` to `target` (at most half a turn), plus one full turn in the
// target's direction when the target is a nonzero whole number of turns.
float FastTurn(float from, float target) {
    float d = std::remainder(target - from, 360.0f);
    if (target != 0.0f && std::fmod(target, 360.0f) == 0.0f) {
        d += target > 0.0f ? 360.0f : -360.0f;
    }
    return d;
}

} // namespace

Vec3 EulerPathEnd(const Vec3& from, const Vec3& target, RotateMode mode) {
    if (mode == RotateMode::FastBeyond360) {
        return target;
    }
    return from +
           Vec3{FastTurn(from.x, target.x), FastTurn(from.y, target.y), FastTurn(from.z, target.z)};
}

} // namespace cw
