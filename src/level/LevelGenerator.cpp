/*
 * Lays a level out in one pass and later plays its finish. PlaceLevelObjects copies one table
 * record into the members, which the helpers then read, and positions the platform, the level end
 * and the confetti in that order, each from the one before. It then walks the gates, with
 * PlaceCollectibles running before the gate and PlaceObstacles after it. All of these draw from
 * the world's single generator, so adding, dropping or reordering a draw changes the layouts of
 * existing seeds. PlaceConfetties runs later, from the level-ended event, on the two weak
 * references stored during placement.
 */
#include "level/LevelGenerator.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "defines/ObjHierarcy.h"
#include "level/ObjectPooler.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/tween/TweenManager.h"
#include "stack/StackObject.h"

#include <fmt/format.h>

#include <limits>

using qv::tarn::globalDefines::CubeValue;
using qv::tarn::globalDefines::RankOf;
using qv::tarn::globalDefines::StackObject;

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("level");
}

// Activates a confetti node and plays its effect, if the node still exists.
void FireConfetti(const cw::WeakRef<cw::Node>& confetti) {
    cw::Node* node = confetti.Get();
    if (!node) {
        return;
    }
    node->SetActive(true);
    if (auto* particles = node->GetComponentInChildren<cw::ParticleSystem>()) {
        particles->Play();
    }
}

// The near offset's stagger from the draw a: -1 for 11 to 19, +1 for 0 to 10 and 20, 0 for
// 21 to 29.
float Stagger(int a) {
    if (a >= 11 && a <= 19) {
        return -1.0f;
    }
    // Only 0 to 10 and 20 reach this return with a match, because 11 to 19 have already left. Of
    // the 30 possible draws, 12 give +1 and 9 give each of the other results.
    if (a <= 20) {
        return 1.0f;
    }
    return 0.0f;
}

} // namespace

void LevelGenerator::OnCreate() {
    if (auto* gm = GameManager::instance.Get()) {
        gm->SetLevelGenerator(this);
    }
}

void LevelGenerator::OnActivate() {
    subscriptions_.Add(EventManager::onLevelEnded, this, &LevelGenerator::PlaceConfetties);
}

void LevelGenerator::OnDeactivate() {
    subscriptions_.Clear();
}

// The point total and the collectible list are added to and not reset here, so they describe one
// level only while this runs once per generator.
void LevelGenerator::PlaceLevelObjects(std::int32_t level) {
    if (level == 0) {
        Log().Error("level 1 den az olamaz !");
    }
    // A short table would be read out of range; the loader refuses one, so this only
    // guards a generator that was never given the table.
    if (levelStructs.size() < kTableSize) {
        Log().Error("LevelGenerator: the level table has {} records, {} are needed; level {} "
                    "not placed",
                    levelStructs.size(), kTableSize, level);
        return;
    }
    // Kept signed for the wrap below: level 23 gives 3, and level -3 gives -3, then 17, then 17.
    // With the unsigned kTableSize in the expression, a negative level would first turn into a
    // huge positive number.
    const auto size = static_cast<std::int32_t>(kTableSize);
    // Negative levels wrap like positive ones instead of indexing below the table.
    const auto index = static_cast<std::size_t>(((level % size) + size) % size);
    const LevelStruct& record = levelStructs[index];
    PlatformLength = record.PlatformLength;
    GateCount = record.GateCount;
    CollectibleCount = record.CollectibleCount;
    CollectibleZMargin = record.CollectibleZMargin;
    HammerExists = record.HammerExists;
    EasyObstacle = record.EasyObstacle;

    cw::World& world = GetWorld();

    cw::Node& platform = world.Instantiate(platformPrfb);
    platform.SetLocalScale({1.0f, 1.0f, static_cast<float>(PlatformLength + 10)});
    platform.Translate({0.0f, 0.0f, static_cast<float>(PlatformLength) * 0.5f});

    cw::Node& levelEnd = world.Instantiate(levelEndPrefab.prefab);
    // PlatformLength / 2 is an integer division, so lengths 500 and 501 both put the end 249.45
    // past the platform's position.
    levelEnd.SetPosition(platform.Position() +
                         cw::Vec3{0.0f, 5.5f, static_cast<float>(PlatformLength / 2) - 0.55f});
    levelEndPrefab.instance = &levelEnd;

    cw::Node& right = world.Instantiate(confettiPrefab);
    right.SetPosition(levelEnd.Position() + cw::Vec3{5.3f, -2.5f, 15.0f});
    confettiRight = &right;
    cw::Node& left = world.Instantiate(confettiPrefab);
    left.SetPosition(levelEnd.Position() + cw::Vec3{-5.3f, -2.5f, 15.0f});
    confettiLeft = &left;
    // Both stay hidden at the level end until FireConfetti activates them.
    left.SetActive(false);
    right.SetActive(false);

    // With no gates the division is left out: above 64 the spacing counts as endless and
    // passes, below it fails, exactly as the single-precision quotient would.
    const float spacing =
        GateCount != 0 ? static_cast<float>(PlatformLength - 64) / static_cast<float>(GateCount)
                       : (PlatformLength < 64 ? -std::numeric_limits<float>::infinity()
                                              : std::numeric_limits<float>::infinity());
    // A length of 1064 with 8 gates gives (1064 - 64) / 8 = 125, which just passes. The platform,
    // level end and confetti are already in place here, so a level that stops at this or a later
    // check still has its finish.
    if (spacing < kMinGateSpacing) {
        Log().Error("Gate ler arası minimum 125 olmalı !");
        return;
    }
    if (GateCount < 1) {
        return;
    }
    cw::Node* reference = referenceTr.Get();
    // kLeftHammer is the highest template index, so this asks for all three obstacle templates
    // even on a level without hammers.
    if (!reference || gatePrfb.empty() || obstaclePrfb.size() <= kLeftHammer) {
        Log().Error("LevelGenerator: referenceTr {}, {} gate templates (1 needed), {} obstacle "
                    "templates (3 needed); gate rows of level {} not placed",
                    reference ? "set" : "missing", gatePrfb.size(), obstaclePrfb.size(), level);
        return;
    }

    cw::Random& random = world.Rand();
    for (std::int32_t g = 0; g < GateCount; ++g) {
        const cw::Vec3 r = reference->Position();
        const cw::Quat rotation = reference->Rotation();
        PlaceCollectibles(g, spacing, r);
        allCollectibles.push_back(firstCube);

        // The upper bound is exclusive, which keeps the pick a valid index.
        const int pick = random.Range(0, static_cast<int>(gatePrfb.size()));
        // With a spacing of 125 the gates stand 65, 190, 315 and so on past the reference point.
        const cw::Node& gate = world.Instantiate(
            gatePrfb[static_cast<std::size_t>(pick)],
            {r.x, r.y - 0.5f, r.z + 65.0f + spacing * static_cast<float>(g)}, rotation);
        PlaceObstacles(g, gate.Position(), rotation);
    }
}

void LevelGenerator::PlaceCollectibles(std::int32_t gate, float spacing,
                                       const cw::Vec3& reference) {
    cw::Random& random = GetWorld().Rand();
    ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
    for (std::int32_t i = 0; i < CollectibleCount; ++i) {
        const int rank = random.Range(0, 10);
        cw::Node* cube = pool ? pool->GetPooledObject(RankOf(rank)) : nullptr;
        // Drawn even for a cube the pool cannot give, so the rest of the layout stays the
        // one the seed makes.
        const float x = random.Range(-6.5f, 6.5f);
        if (!cube) {
            Log().Warning("LevelGenerator: no pooled cube of rank {} for collectible {} of "
                          "gate {}; left out and not counted",
                          rank, i, gate);
            continue;
        }
        totalCollectablePoint += CubeValue(RankOf(rank));
        // Each row starts a fifteenth of the spacing into its gate's section. With spacing 150,
        // gate 2, margin 3 and i = 4, the cube lies 300 + 10 + 12 = 322 past the reference.
        cube->SetPosition({x, reference.y,
                           reference.z + spacing * static_cast<float>(gate) + spacing / 15.0f +
                               CollectibleZMargin * static_cast<float>(i)});
        cube->SetActive(true);
        cube->SetName(fmt::format("cube_{}-{}-{}", i, gate, rank));
        allCollectibles.emplace_back(cube->GetComponent<StackObject>());
    }
}

// The farthest offset used here is 110 past the gate, below the minimum spacing of 125, so a
// gate's obstacles are placed short of the next gate.
void LevelGenerator::PlaceObstacles(std::int32_t gate, const cw::Vec3& gatePosition,
                                    const cw::Quat& rotation) {
    cw::World& world = GetWorld();
    cw::Random& random = world.Rand();
    const int a = random.Range(0, 30);
    // Drawn in both modes although only the easy one reads it; moving it into that branch would
    // shift the later draws of the harder levels.
    const int b = random.Range(0, 30);
    const float s = Stagger(a);
    const cw::Template& spike = obstaclePrfb[kSpike];

    if (EasyObstacle) {
        // 16 of the 30 draws choose the positive side. The single spike then stands 30, 50 or 70
        // past the gate, depending on the stagger.
        const float side = b < 16 ? 5.75f : -5.75f;
        world.Instantiate(spike, gatePosition + cw::Vec3{side, 0.0f, 50.0f + 20.0f * s}, rotation);
    } else {
        // The two spikes take opposite staggers: +1 puts them at 70 and 30, -1 at 30 and 70, and 0
        // side by side at 50.
        world.Instantiate(spike, gatePosition + cw::Vec3{5.75f, 0.0f, 50.0f + 20.0f * s}, rotation);
        world.Instantiate(spike, gatePosition + cw::Vec3{-5.75f, 0.0f, 50.0f - 20.0f * s},
                          rotation);
        const int c = random.Range(0, 30);
        if (c <= 14) {
            world.Instantiate(spike, gatePosition + cw::Vec3{5.75f, 0.0f, 85.0f}, rotation);
        }
    }

    // The last gate gets no hammer, and h is not drawn for it.
    if (HammerExists && gate != GateCount - 1) {
        const int h = random.Range(0, 100);
        if (h <= 50) {
            cw::Node& hammer = world.Instantiate(
                obstaclePrfb[kLeftHammer], gatePosition + cw::Vec3{-8.0f, 0.0f, 110.0f}, rotation);
            hammer.RotateSelf({0.0f, 180.0f, 90.0f});
        } else {
            cw::Node& hammer = world.Instantiate(
                obstaclePrfb[kRightHammer], gatePosition + cw::Vec3{8.0f, 0.0f, 110.0f}, rotation);
            hammer.RotateSelf({0.0f, 0.0f, 90.0f});
        }
    }
}

void LevelGenerator::PlaceConfetties(std::int32_t ladderIndex) {
    // Translate adds to the current position, so the rise counts from the level end. Step index 4
    // gives c = 5, which is 10 up and 20 forward.
    const float c = static_cast<float>(ladderIndex + 1);
    const cw::Vec3 rise{0.0f, 2.0f * c, 4.0f * c};
    if (cw::Node* right = confettiRight.Get()) {
        right->Translate(rise);
    }
    if (cw::Node* left = confettiLeft.Get()) {
        left->Translate(rise);
    }
    const float wait = 0.34f * static_cast<float>(ladderIndex);
    cw::TweenManager& tweens = GetWorld().Tweens();
    // The callbacks hold copies of the weak references, not this generator, and FireConfetti does
    // nothing if the node is gone by then. For index 4 the left one fires after 1.36 s and the
    // right one after 1.56 s.
    tweens.DelayedCall(wait, [left = confettiLeft] { FireConfetti(left); });
    tweens.DelayedCall(wait + 0.2f, [right = confettiRight] { FireConfetti(right); });
}

void LevelGenerator::DestroyLevelObjs() {
    for (const auto& object : allLevelObjects) {
        if (auto* piece = object.Get()) {
            piece->GetNode().Destroy();
        }
    }
}
