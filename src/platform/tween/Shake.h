#pragma once

// The offsets of a shake (not for use outside tween/).
//
// A shake runs through `segments` equal parts of its (eased) time. The offsets at the
// part boundaries are zero at both ends and random in between: each new direction is
// the opposite of the last one, turned by up to `randomness` degrees about a random
// axis, then scaled per axis by the strength (and shrunk toward the end with fadeOut).
// Directions are drawn when a part is entered, so nothing is stored per part and a given
// seed and frame sequence repeat the same shake.
#include "platform/runtime/Math.h"
#include "platform/tween/TweenRecord.h"

namespace cw {

class Random;

// Number of parts of a shake of this length and vibrato (at least two).
int ShakeSegments(float seconds, int vibrato);
// Resets the shake to its first part and draws its first offset.
void BeginShake(ShakeState& shake, Random& random);
// The offset at eased progress (0 to 1), drawing the offsets of parts entered since the
// last call.
Vec3 ShakeOffset(ShakeState& shake, float progress, Random& random);

} // namespace cw
