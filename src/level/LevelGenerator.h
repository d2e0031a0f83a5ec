#pragma once

// Builds each level when the game manager places it: the platform, the level end with
// its confetti, and for every gate a row of loose collectible cubes, the gate and its
// obstacles (spikes, hammers), from the level's record of the level table. It adds up the
// value of every placed collectible, the reference the level end measures success
// against, and at the level end raises the confetti to the reached ladder step and fires
// it.
//
// Every random choice is drawn from the game's one generator in a fixed order (rank and x
// of each collectible, gate template, stagger and side, third spike, hammer side), so a
// seed repeats a layout exactly.
#include "defines/LevelObject.h"
#include "defines/MaterialList.h"
#include "defines/StackList.h"
#include "level/LevelStruct.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Template.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <vector>

namespace cw {
class Node;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines

class LevelGenerator final : public cw::Component {
public:
    // The level-end template and, once placed, the instance that stands for it.
    struct LevelEndPrefab {
        cw::Template prefab;
        cw::WeakRef<cw::Node> instance;
    };

    // Indices into obstaclePrfb.
    static constexpr std::size_t kSpike = 0;
    static constexpr std::size_t kRightHammer = 1;
    static constexpr std::size_t kLeftHammer = 2;
    // Levels use the table record at level mod kTableSize.
    static constexpr std::size_t kTableSize = 20;
    // The smallest gate spacing a level may have.
    static constexpr float kMinGateSpacing = 125.0f;

    // The level table, indexed by level mod 20.
    std::vector<LevelStruct> levelStructs;
    // Declared; never set or read.
    static inline cw::WeakRef<LevelGenerator> instance;
    // The scene's first cube, which starts every run in front of the avatar.
    cw::WeakRef<qv::tarn::globalDefines::StackObject> firstCube;
    // The current level's parameters, copied from the table.
    std::int32_t PlatformLength = 0;
    std::int32_t GateCount = 0;
    std::int32_t CollectibleCount = 0;
    float CollectibleZMargin = 0.0f;
    // Not copied from the table; no rule reads it.
    float CollectableDeviationFromCenter = 0.0f;
    bool HammerExists = false;
    bool EasyObstacle = false;
    // The platform template.
    cw::Template platformPrfb;
    // The gates to choose from (at least one).
    std::vector<cw::Template> gatePrfb;
    // [0] the spike, [1] the hammer placed on the right, [2] the hammer placed on the left.
    std::vector<cw::Template> obstaclePrfb;
    // The level end (calculator and ladder).
    LevelEndPrefab levelEndPrefab;
    // The reference point of the gate rows.
    cw::WeakRef<cw::Node> referenceTr;
    // The pieces DestroyLevelObjs destroys; nothing adds to it.
    std::vector<cw::WeakRef<qv::tarn::globalDefines::LevelObject>> allLevelObjects;
    // Every collectible placed, plus firstCube once per gate; no rule reads it.
    StackList allCollectibles;
    // The confetti template.
    cw::Template confettiPrefab;
    // The two confetti instances of this level.
    cw::WeakRef<cw::Node> confettiRight;
    cw::WeakRef<cw::Node> confettiLeft;
    // Declared; no rule uses it.
    std::vector<qv::tarn::globalDefines::SharedMaterialList> listOfMats;
    // Sum of the values of all placed collectibles.
    std::int32_t totalCollectablePoint = 0;

    // Registers with the game manager.
    void OnCreate() override;
    // Subscribes PlaceConfetties to onLevelEnded.
    void OnActivate() override;
    // Unsubscribes it.
    void OnDeactivate() override;

    // Builds the level of this number (called once per game scene).
    void PlaceLevelObjects(std::int32_t level);
    // onLevelEnded: moves both confetti nodes to the reached step and fires them in turn.
    void PlaceConfetties(std::int32_t ladderIndex);
    // Destroys the node of every entry of allLevelObjects, in order.
    void DestroyLevelObjs();

private:
    void PlaceCollectibles(std::int32_t gate, float spacing, const cw::Vec3& reference);
    void PlaceObstacles(std::int32_t gate, const cw::Vec3& gatePosition, const cw::Quat& rotation);
    cw::Subscriptions subscriptions_;
};
