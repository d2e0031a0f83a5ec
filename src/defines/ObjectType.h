#pragma once

// The kind of a placed level piece; set on the templates, read by no rule.
#include <cstdint>

namespace qv::tarn::globalDefines {

enum class ObjectType : std::int32_t {
    Platform = 0,
    Gate = 1,
    Collectible = 2,
    Cube = 3,
    SpikeObstacle = 4,
    HammerObstacle = 5,
    LevelEnd = 6,
};

} // namespace qv::tarn::globalDefines
