#pragma once

// How a rotation tween toward Euler angles chooses its path.
#include "platform/runtime/Math.h"

#include <cstdint>

namespace cw {

// The path of a rotation toward Euler angles (degrees).
//   Fast           the short way round; see EulerPathEnd for the exact rule.
//   FastBeyond360  the angles are interpolated literally, so a target of 720 on an axis
//                  makes two full turns.
enum class RotateMode : std::uint8_t { Fast, FastBeyond360 };

// The Euler angles (degrees) a rotation from `from` toward `target` interpolates to.
//
// Fast, per axis: the angle turns the short way (at most half a turn) from its current
// value to the target. When the target is a nonzero whole number of turns (+-360,
// +-720, ...), where the short way would not move at all, one full turn in the target's
// direction is added. So, from an unrotated cube, a z target of -720 turns the cube by
// -360 and ends where it started; 350 turns by -10; and -90 from a current 270 does not
// move (the current angles are read back from the rotation, in [0, 360)).
// FastBeyond360: the target itself, interpolated literally.
Vec3 EulerPathEnd(const Vec3& from, const Vec3& target, RotateMode mode);

} // namespace cw
