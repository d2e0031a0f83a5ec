#pragma once

// What a list made by walking a world's node tree was made from: the world, its active
// scene and its structure version (World::StructureVersion). The renderer's node lists and
// the computer player's look at the road are kept until their stamp no longer matches.
#include "platform/runtime/World.h"

#include <cstdint>

namespace cw {

class StructureStamp {
public:
    // Whether a list stamped from world is still current (never before the first Take).
    bool Matches(const World& world) const {
        return taken_ && world_ == &world && scene_ == world.ActiveScene() &&
               version_ == world.StructureVersion();
    }
    // Marks a list as made from world as it is now.
    void Take(const World& world) {
        world_ = &world;
        scene_ = world.ActiveScene();
        version_ = world.StructureVersion();
        taken_ = true;
    }

private:
    const World* world_ = nullptr;
    const Scene* scene_ = nullptr;
    std::uint64_t version_ = 0;
    bool taken_ = false;
};

} // namespace cw
