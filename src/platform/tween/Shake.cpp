#include "platform/tween/Shake.h"

#include "platform/services/Random.h"

#include <algorithm>
#include <cmath>

namespace cw {

namespace {

// Keeps only the axes the shake may move, as a unit vector (zero if none can move).
Vec3 Masked(const Vec3& direction, const Vec3& strength, const Vec3& fallback) {
    const Vec3 mask{strength.x != 0.0f ? 1.0f : 0.0f, strength.y != 0.0f ? 1.0f : 0.0f,
                    strength.z != 0.0f ? 1.0f : 0.0f};
    const Vec3 masked = direction * mask;
    const float length = glm::length(masked);
    if (length > 1e-3f) {
        return masked / length;
    }
    const Vec3 fallbackMasked = fallback * mask;
    const float fallbackLength = glm::length(fallbackMasked);
    if (fallbackLength > 1e-3f) {
        return fallbackMasked / fallbackLength;
    }
    // Only reachable with a single movable axis and a direction across it.
    return mask.x != 0.0f ? kRight : mask.y != 0.0f ? kUp : mask.z != 0.0f ? kForward : Vec3{0};
}

Vec3 RandomUnit(Random& random) {
    const float z = random.Range(-1.0f, 1.0f);
    const float angle = random.Range(0.0f, glm::two_pi<float>());
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

// The opposite of `last`, turned by up to randomness degrees about a random axis
// perpendicular to it.
Vec3 NextDirection(const Vec3& last, float randomness, Random& random) {
    const Vec3 helper = std::abs(last.x) < 0.9f ? kRight : kUp;
    const Vec3 across = glm::normalize(glm::cross(last, helper));
    const float spin = random.Range(0.0f, glm::two_pi<float>());
    const Vec3 axis = glm::angleAxis(spin, last) * across;
    const float turn = glm::radians(random.Range(-randomness, randomness));
    return glm::angleAxis(turn, axis) * -last;
}

// The offset at the end of part k (1 <= k < segments), drawing its direction.
Vec3 DrawOffset(ShakeState& shake, int k, Random& random) {
    if (shake.strength == Vec3{0.0f}) {
        return Vec3{0.0f};
    }
    const Vec3 raw =
        k == 1 ? RandomUnit(random) : NextDirection(shake.direction, shake.randomness, random);
    shake.direction = Masked(raw, shake.strength, -shake.direction);
    const float amplitude =
        shake.fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(shake.segments) : 1.0f;
    return shake.direction * shake.strength * amplitude;
}

} // namespace

int ShakeSegments(float seconds, int vibrato) {
    const float parts = std::round(static_cast<float>(vibrato) * seconds);
    return std::max(2, static_cast<int>(std::min(parts, 1e6f)));
}

void BeginShake(ShakeState& shake, Random& random) {
    shake.segment = 0;
    shake.direction = Vec3{0.0f};
    shake.segmentFrom = Vec3{0.0f};
    shake.segmentTo = DrawOffset(shake, 1, random);
}

Vec3 ShakeOffset(ShakeState& shake, float progress, Random& random) {
    const float scaled = std::clamp(progress, 0.0f, 1.0f) * static_cast<float>(shake.segments);
    const int part = std::min(static_cast<int>(scaled), shake.segments - 1);
    while (shake.segment < part) {
        ++shake.segment;
        shake.segmentFrom = shake.segmentTo;
        const int end = shake.segment + 1;
        shake.segmentTo = end < shake.segments ? DrawOffset(shake, end, random) : Vec3{0.0f};
    }
    // An ease that turns back (Back, Elastic, Bounce) cannot revisit drawn parts: it
    // holds at the start of the current one.
    const float within = part < shake.segment ? 0.0f : scaled - static_cast<float>(part);
    const Vec3 offset = shake.segmentFrom + (shake.segmentTo - shake.segmentFrom) * within;
    return shake.snapping ? glm::round(offset) : offset;
}

} // namespace cw
