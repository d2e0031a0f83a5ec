#pragma once

// A game scene's level-building part for tests: the game's generator seeded as asked, a
// pool of real cube templates, the generator with the real level templates, its reference
// node and first cube placed as the scene places them, and a level table whose records
// the test fills in.
#include "level/LevelGenerator.h"
#include "level/LevelStruct.h"
#include "level/ObjectPooler.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/LevelTemplates.h"
#include "stack/StackObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace leveltest {

inline constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

// Every node of the world's scene, parents before children.
inline std::vector<cw::Node*> AllNodes(cw::World& world) {
    std::vector<cw::Node*> nodes;
    cw::Scene& scene = world.ActiveScene() ? *world.ActiveScene() : world.PersistentScene();
    scene.ForEachNode([&](cw::Node& node) { nodes.push_back(&node); });
    return nodes;
}

// The scene's root nodes with this name, in creation order.
inline std::vector<cw::Node*> RootsNamed(cw::World& world, const std::string& name) {
    std::vector<cw::Node*> found;
    cw::Scene& scene = world.ActiveScene() ? *world.ActiveScene() : world.PersistentScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (scene.Root(i)->Name() == name) {
            found.push_back(scene.Root(i));
        }
    }
    return found;
}

// A record with sensible values for the fields a test does not care about.
inline LevelStruct Record(std::int32_t length, std::int32_t gates, std::int32_t collectibles,
                          float margin = 3.0f, bool hammers = true, bool easy = false) {
    return {length, gates, collectibles, margin, hammers, easy};
}

struct LevelWorld {
    // A pool of cubesPerRank cubes of every rank.
    explicit LevelWorld(std::uint64_t seed, std::int32_t cubesPerRank = 20)
        : LevelWorld(seed, {{cubesPerRank * 11, cubeway::scenes::templates::CubeTemplate::Make(),
                             false}}) {}
    // A pool stocked by items.
    LevelWorld(std::uint64_t seed, std::vector<ObjectPoolItem> items) : random(seed) {
        pool.itemsToPool = std::move(items);
        cubeway::scenes::templates::AssignLevelTemplates(generator);
        reference.SetPosition(cubeway::scenes::templates::LevelLayout::kReference);
        firstCubeNode.SetPosition(cubeway::scenes::templates::LevelLayout::kFirstCube);
        generator.referenceTr = &reference;
        generator.firstCube = firstCubeNode.GetComponent<qv::tarn::globalDefines::StackObject>();
        // Entry i is told apart by its platform length.
        for (std::int32_t i = 0; i < 20; ++i) {
            generator.levelStructs.push_back(Record(400 + 10 * i, 2, 3));
        }
        // The pool fills itself before the first frame, as in the game scene.
        world.Frame(kFrame);
    }

    // Places level `level` with `record` at the entry it plays.
    void Place(std::int32_t level, const LevelStruct& record) {
        generator.levelStructs[static_cast<std::size_t>(((level % 20) + 20) % 20)] = record;
        generator.PlaceLevelObjects(level);
    }

    cw::Random random;
    cw::World world{random};
    cw::Node& poolNode = world.CreateNode("pool");
    ObjectPooler& pool = poolNode.AddComponent<ObjectPooler>();
    cw::Node& generatorNode = world.CreateNode("generator");
    LevelGenerator& generator = generatorNode.AddComponent<LevelGenerator>();
    cw::Node& reference = world.CreateNode("reference");
    cw::Node& firstCubeNode = world.Instantiate(cubeway::scenes::templates::CubeTemplate::Make());
};

} // namespace leveltest
