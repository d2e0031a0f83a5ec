#pragma once

// One level's parameters: a record of the level table (assets/levels.json).
#include <cstdint>

struct LevelStruct {
    // Length of the running platform.
    std::int32_t PlatformLength = 0;
    // Number of gates; each gate comes with its collectibles and obstacles.
    std::int32_t GateCount = 0;
    // Loose cubes placed in front of each gate.
    std::int32_t CollectibleCount = 0;
    // Distance along the run between consecutive collectibles of one gate.
    float CollectibleZMargin = 0.0f;
    // Place a hammer after each gate but the last.
    bool HammerExists = false;
    // One spike per gate instead of the full spike pattern.
    bool EasyObstacle = false;
};
