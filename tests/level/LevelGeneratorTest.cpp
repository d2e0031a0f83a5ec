// The level layout: rows, gates, spikes and hammers at their distances, every random draw
// in its order, the spacing and level-number rules, the collectable total and the confetti.
#include "LevelFixture.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "defines/ObjHierarcy.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Log.h"
#include "scenes/templates/LevelTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace templates = cubeway::scenes::templates;

namespace leveltest {
namespace {

using qv::tarn::globalDefines::CubeValue;
using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::RankOf;
using qv::tarn::globalDefines::StackObject;
using templates::HammerTemplate;
using templates::SortGateTemplate;

// The tolerance for position checks. Near 600, the size of the z values here, a float moves in
// steps of about 0.00006, so the rounding of a few sums stays far below this while a wrong
// distance still shows.
constexpr float kEps = 1e-3f;
// Both texts are passed whole to LogCapture::Count, so a change of wording in the generator's
// errors has to be repeated here.
constexpr const char* kSpacingError = "Gate ler arası minimum 125 olmalı !";
constexpr const char* kLevelZeroError = "level 1 den az olamaz !";

// One placed cube: i is its place in the row, g the gate its row leads up to, rank the number
// drawn for it. The node pointer is borrowed from the world, so a Collectible must not outlive the
// LevelWorld it was read from.
struct Collectible {
    int i, g, rank;
    cw::Node* node;
};

// The placed collectibles, read back from their names "cube_i-g-rank".
std::vector<Collectible> Collectibles(cw::World& world) {
    std::vector<Collectible> found;
    for (cw::Node* node : AllNodes(world)) {
        Collectible c{0, 0, 0, node};
        // Catches anything after the third number. "cube_1-0-7" gives 3 conversions and is kept,
        // "cube_1-0-7x" gives 4 and is skipped; without the %c both would give 3.
        char tail = 0;
        if (std::sscanf(node->Name().c_str(), "cube_%d-%d-%d%c", &c.i, &c.g, &c.rank, &tail) == 3) {
            found.push_back(c);
        }
    }
    return found;
}

// The two kinds of gate are found by separate name searches, so the joined list is not in order
// along the platform. Sorting by z makes the index of a gate equal to its number g, which
// GateBefore and the tests rely on.
std::vector<cw::Node*> Gates(cw::World& world) {
    auto gates = RootsNamed(world, SortGateTemplate::kName);
    for (cw::Node* deposit : RootsNamed(world, templates::DepositGateTemplate::kName)) {
        gates.push_back(deposit);
    }
    std::sort(gates.begin(), gates.end(),
              [](cw::Node* a, cw::Node* b) { return a->Position().z < b->Position().z; });
    return gates;
}

// The gate whose obstacles a piece at z belongs to: the last gate before it.
int GateBefore(const std::vector<cw::Node*>& gates, float z) {
    // Needs gates sorted by z, since the last match wins. The result is -1 when no gate lies
    // before z, and a piece exactly at a gate's z counts to the gate before that one. Pieces stand
    // at most 110 past their gate and gates at least 125 apart, so a piece is not credited to the
    // next gate.
    int index = -1;
    for (std::size_t g = 0; g < gates.size(); ++g) {
        if (gates[g]->Position().z < z) {
            index = static_cast<int>(g);
        }
    }
    return index;
}

// What is drawn at random is held only to its allowed values here; EveryDrawIsMadeInTheListedOrder
// checks the exact draws.
TEST(LevelGeneratorTest, RowsGatesAndObstaclesStandAtTheirDistances) {
    LevelWorld level(7);
    // V = (600 - 64) / 4 = 134; rows of four cubes 3 apart.
    level.Place(5, Record(600, 4, 4, 3.0f, true, false));
    const float v = 134.0f;
    const cw::Vec3 r = level.reference.Position();

    const auto gates = Gates(level.world);
    // Stops the test on a wrong count, because the checks below index this list by gate number.
    ASSERT_EQ(gates.size(), 4u);
    for (std::size_t g = 0; g < gates.size(); ++g) {
        const cw::Vec3 p = gates[g]->Position();
        EXPECT_NEAR(p.x, r.x, kEps);
        EXPECT_NEAR(p.y, r.y - 0.5f, kEps);
        // With V = 134 the gates stand 65, 199, 333 and 467 past the reference.
        EXPECT_NEAR(p.z, r.z + 65.0f + v * static_cast<float>(g), kEps) << "gate " << g;
    }

    const auto cubes = Collectibles(level.world);
    ASSERT_EQ(cubes.size(), 16u);
    std::set<std::pair<int, int>> seen;
    for (const Collectible& c : cubes) {
        SCOPED_TRACE(c.node->Name());
        // Collects the (i, g) pairs; 16 different ones out of 16 cubes show that no place in a row
        // was filled twice and none was left empty.
        seen.insert({c.i, c.g});
        const cw::Vec3 p = c.node->Position();
        EXPECT_TRUE(c.node->ActiveSelf());
        EXPECT_GE(p.x, -6.5f);
        EXPECT_LE(p.x, 6.5f);
        EXPECT_NEAR(p.y, r.y, kEps);
        // A row starts V / 15 into its gate's stretch. For g = 1 and i = 2 that is 134 + 8.93 + 6
        // = 148.93 past the reference, well before gate 1 at 199.
        EXPECT_NEAR(p.z,
                    r.z + v * static_cast<float>(c.g) + v / 15.0f + 3.0f * static_cast<float>(c.i),
                    kEps);
        // Each row ends before its gate.
        EXPECT_LT(p.z, gates[static_cast<std::size_t>(c.g)]->Position().z);
        EXPECT_GE(c.rank, 0);
        EXPECT_LE(c.rank, 9);
        // The name carries the drawn number and the component the cube's actual rank, so this
        // shows that a cube of the right rank was placed under that name.
        EXPECT_EQ(c.node->GetComponent<StackObject>()->ObjectHierarcy(), RankOf(c.rank));
    }
    EXPECT_EQ(seen.size(), 16u);

    // Spikes: two or three per gate, 30 to 85 past it, at the sides.
    std::map<int, int> spikesPerGate;
    for (cw::Node* spike : RootsNamed(level.world, templates::SpikeTemplate::kName)) {
        const int g = GateBefore(gates, spike->Position().z);
        // Has to stop the test: an index of -1 cast to size_t would reach far outside the gates.
        ASSERT_GE(g, 0);
        const cw::Vec3 d = spike->Position() - gates[static_cast<std::size_t>(g)]->Position();
        EXPECT_NEAR(std::abs(d.x), 5.75f, kEps);
        EXPECT_NEAR(d.y, 0.0f, kEps);
        // The side spikes stand at 50 plus or minus 20, or both at 50, and the extra one at 85;
        // Replay below shows which draw leads to which distance.
        EXPECT_TRUE(std::abs(d.z - 30.0f) < kEps || std::abs(d.z - 50.0f) < kEps ||
                    std::abs(d.z - 70.0f) < kEps || std::abs(d.z - 85.0f) < kEps)
            << d.z;
        ++spikesPerGate[g];
    }
    // A gate without spikes has no entry in the map and the loop below would pass over it, so the
    // number of entries is checked first.
    ASSERT_EQ(spikesPerGate.size(), 4u);
    for (const auto& [g, count] : spikesPerGate) {
        EXPECT_TRUE(count == 2 || count == 3) << "gate " << g;
    }

    // Hammers: 110 past every gate but the last, right ones at +8, left ones at -8, each
    // turned so that its local x points up.
    std::set<int> hammered;
    for (const char* name : {HammerTemplate::kRightName, HammerTemplate::kLeftName}) {
        // This compares pointers, not text, which is enough because name is a copy of one of these
        // two constants.
        const float side = name == HammerTemplate::kRightName ? 8.0f : -8.0f;
        for (cw::Node* hammer : RootsNamed(level.world, name)) {
            const int g = GateBefore(gates, hammer->Position().z);
            const cw::Vec3 d = hammer->Position() - gates[static_cast<std::size_t>(g)]->Position();
            EXPECT_NEAR(d.x, side, kEps);
            EXPECT_NEAR(d.z, 110.0f, kEps);
            const cw::Vec3 up = hammer->Rotation() * cw::kRight;
            EXPECT_NEAR(up.y, 1.0f, kEps) << name;
            // The insert fails when the gate is already in the set, so one line both records the
            // gate and catches a second hammer, even one on the other side.
            EXPECT_TRUE(hammered.insert(g).second) << "two hammers after gate " << g;
        }
    }
    EXPECT_EQ(hammered, (std::set<int>{0, 1, 2}));

    // The first cube follows every row.
    ASSERT_EQ(level.generator.allCollectibles.size(), 4u * 5u);
    for (std::size_t g = 0; g < 4; ++g) {
        EXPECT_TRUE(level.generator.allCollectibles[g * 5 + 4].Is(level.generator.firstCube.Get()));
    }
}

TEST(LevelGeneratorTest, PlatformLevelEndAndConfettiFollowThePlatformLength) {
    LevelWorld level(3);
    level.Place(2, Record(600, 4, 4));
    const auto platforms = RootsNamed(level.world, templates::PlatformTemplate::kName);
    ASSERT_EQ(platforms.size(), 1u);
    // The platform is 10 longer than the record says and centred at half the record's length.
    // Whole numbers of this size are exact in a float, so no tolerance is needed.
    EXPECT_EQ(platforms[0]->LocalScale(), cw::Vec3(1.0f, 1.0f, 610.0f));
    EXPECT_EQ(platforms[0]->Position(), cw::Vec3(0.0f, 0.0f, 300.0f));

    cw::Node* end = level.generator.levelEndPrefab.instance.Get();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->Name(), templates::LevelEndTemplate::kName);
    const cw::Vec3 e = end->Position();
    EXPECT_NEAR(e.y, 5.5f, kEps);
    // For a length of 600 this is 300 + 300 - 0.55.
    EXPECT_NEAR(e.z, 599.45f, kEps);

    cw::Node* right = level.generator.confettiRight.Get();
    cw::Node* left = level.generator.confettiLeft.Get();
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    // Two separate nodes are needed, since each is shown and started at its own time when the
    // level ends.
    EXPECT_NE(right, left);
    EXPECT_FALSE(right->ActiveSelf());
    EXPECT_FALSE(left->ActiveSelf());
    const cw::Vec3 dr = right->Position() - e;
    const cw::Vec3 dl = left->Position() - e;
    EXPECT_NEAR(dr.x, 5.3f, kEps);
    EXPECT_NEAR(dl.x, -5.3f, kEps);
    // The pair differs only in the side: both hang 2.5 below the level end's origin and 15 beyond
    // it.
    for (const cw::Vec3& d : {dr, dl}) {
        EXPECT_NEAR(d.y, -2.5f, kEps);
        EXPECT_NEAR(d.z, 15.0f, kEps);
    }
}

// The layout the rules make from a seed, drawn again on a generator of the same seed in
// the order the rules list: rank and x per collectible, then gate template, a, b, c and h
// per gate.
struct Expected {
    // The lists keep the order of the draws. Spikes and hammers are later compared by index, cubes
    // by name, and gates by their order along z.
    std::vector<std::tuple<int, int, int, float>> cubes; // i, g, rank, x
    std::vector<std::string> gates;
    std::vector<cw::Vec3> spikes; // offsets from their gate
    std::vector<std::string> hammers;
    std::int32_t total = 0;
};

// The replay stays in step only if it makes the same calls with the same bounds and the same int
// or float arguments as the generator. One draw more or less shifts all that follow. gateTemplates
// is the bound of the gate draw, so it has to be the size of the generator's own list.
Expected Replay(std::uint64_t seed, const LevelStruct& s, std::size_t gateTemplates) {
    cw::Random random(seed);
    Expected out;
    for (int g = 0; g < s.GateCount; ++g) {
        for (int i = 0; i < s.CollectibleCount; ++i) {
            // Rank and x are drawn in two statements because C++ leaves the order of evaluating
            // function arguments open; drawn inside the emplace_back call, x could come before
            // rank.
            const int rank = random.Range(0, 10);
            const float x = random.Range(-6.5f, 6.5f);
            out.cubes.emplace_back(i, g, rank, x);
            out.total += CubeValue(RankOf(rank));
        }
        // Entry 2 of the template list is the deposit gate; any other pick counts as a sort gate.
        const int pick = random.Range(0, static_cast<int>(gateTemplates));
        out.gates.push_back(pick == 2 ? templates::DepositGateTemplate::kName
                                      : SortGateTemplate::kName);
        // Both numbers are drawn in either mode. The full layout does not use b, yet leaving that
        // draw out would move the one for the extra spike and everything after it.
        const int a = random.Range(0, 30);
        const int b = random.Range(0, 30);
        // The first test has to come first, as 11 to 19 also satisfy a <= 20. So 15 gives -1, 5
        // and 20 give 1, and 25 gives 0.
        const float st = (a >= 11 && a <= 19) ? -1.0f : (a <= 20 ? 1.0f : 0.0f);
        if (s.EasyObstacle) {
            // The easy layout has a single spike: b picks the side, with 0 to 15 on the right, and
            // st the distance of 30, 50 or 70.
            out.spikes.push_back({b < 16 ? 5.75f : -5.75f, 0.0f, 50.0f + 20.0f * st});
        } else {
            // The two sides move in opposite directions. With a = 15 the right spike stands at 30
            // and the left at 70; with a = 25 both stand at 50.
            out.spikes.push_back({5.75f, 0.0f, 50.0f + 20.0f * st});
            out.spikes.push_back({-5.75f, 0.0f, 50.0f - 20.0f * st});
            // This draw exists only in the full layout, so the two modes use up different amounts
            // of random numbers per gate.
            if (random.Range(0, 30) <= 14) {
                out.spikes.push_back({5.75f, 0.0f, 85.0f});
            }
        }
        // The last gate makes no hammer draw at all, and neither does a record without hammers. A
        // draw of 0 to 50 means left.
        if (s.HammerExists && g != s.GateCount - 1) {
            out.hammers.push_back(random.Range(0, 100) <= 50 ? HammerTemplate::kLeftName
                                                             : HammerTemplate::kRightName);
        }
    }
    return out;
}

TEST(LevelGeneratorTest, EveryDrawIsMadeInTheListedOrder) {
    for (const bool easy : {false, true}) {
        for (const std::uint64_t seed : {1u, 2u, 99u}) {
            SCOPED_TRACE(testing::Message() << "easy " << easy << " seed " << seed);
            const LevelStruct record = Record(700, 5, 6, 3.5f, true, easy);
            LevelWorld level(seed);
            level.Place(9, record);
            // Replay starts a fresh generator from the seed, so the comparison also requires that
            // building the world draws nothing before the first rank.
            const Expected expected = Replay(seed, record, level.generator.gatePrfb.size());

            const auto cubes = Collectibles(level.world);
            ASSERT_EQ(cubes.size(), expected.cubes.size());
            for (const auto& [i, g, rank, x] : expected.cubes) {
                const std::string name = "cube_" + std::to_string(i) + "-" + std::to_string(g) +
                                         "-" + std::to_string(rank);
                // Looking cubes up by name keeps this independent of the order in which AllNodes
                // visits them, and a wrong rank shows up as a missing name.
                const auto it = std::find_if(cubes.begin(), cubes.end(), [&](const Collectible& c) {
                    return c.node->Name() == name;
                });
                ASSERT_NE(it, cubes.end()) << name;
                EXPECT_FLOAT_EQ(it->node->Position().x, x) << name;
            }
            EXPECT_EQ(level.generator.totalCollectablePoint, expected.total);

            const auto gates = Gates(level.world);
            ASSERT_EQ(gates.size(), expected.gates.size());
            std::vector<cw::Vec3> spikes;
            for (std::size_t g = 0; g < gates.size(); ++g) {
                EXPECT_EQ(gates[g]->Name(), expected.gates[g]) << "gate " << g;
            }
            // Spikes carry no number, so they are compared by index. That relies on RootsNamed
            // returning them as they were placed: gate by gate, right, left, then the extra one.
            for (cw::Node* spike : RootsNamed(level.world, templates::SpikeTemplate::kName)) {
                const int g = GateBefore(gates, spike->Position().z);
                spikes.push_back(spike->Position() -
                                 gates[static_cast<std::size_t>(g)]->Position());
            }
            ASSERT_EQ(spikes.size(), expected.spikes.size());
            for (std::size_t k = 0; k < spikes.size(); ++k) {
                EXPECT_NEAR(glm::length(spikes[k] - expected.spikes[k]), 0.0f, kEps)
                    << "spike " << k;
            }
            // The search by name groups hammers by side. With z first in the pair, sorting brings
            // them back into gate order, which is the order of expected.hammers.
            std::vector<std::pair<float, std::string>> hammers;
            for (const char* name : {HammerTemplate::kRightName, HammerTemplate::kLeftName}) {
                for (cw::Node* hammer : RootsNamed(level.world, name)) {
                    hammers.emplace_back(hammer->Position().z, name);
                }
            }
            std::sort(hammers.begin(), hammers.end());
            ASSERT_EQ(hammers.size(), expected.hammers.size());
            for (std::size_t k = 0; k < hammers.size(); ++k) {
                EXPECT_EQ(hammers[k].second, expected.hammers[k]) << "hammer " << k;
            }
        }
    }
}

TEST(LevelGeneratorTest, EasyObstaclesGiveOneSpikePerGateAndFullOnesTwoOrThree) {
    for (const bool easy : {true, false}) {
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            LevelWorld level(seed);
            // The spacing is (700 - 64) / 5 = 127.2, just above the minimum, so all five gates are
            // placed. Hammers are switched off, which the two checks after the gate loop rely on.
            level.Place(4, Record(700, 5, 2, 3.0f, false, easy));
            const auto gates = Gates(level.world);
            std::map<int, int> perGate;
            for (cw::Node* spike : RootsNamed(level.world, templates::SpikeTemplate::kName)) {
                ++perGate[GateBefore(gates, spike->Position().z)];
            }
            ASSERT_EQ(perGate.size(), 5u) << "seed " << seed;
            for (const auto& [g, count] : perGate) {
                if (easy) {
                    EXPECT_EQ(count, 1) << "seed " << seed << " gate " << g;
                } else {
                    EXPECT_TRUE(count == 2 || count == 3) << "seed " << seed << " gate " << g;
                }
            }
            EXPECT_TRUE(RootsNamed(level.world, HammerTemplate::kRightName).empty());
            EXPECT_TRUE(RootsNamed(level.world, HammerTemplate::kLeftName).empty());
        }
    }
}

TEST(LevelGeneratorTest, GateSpacingBelowTheMinimumLeavesOnlyPlatformAndLevelEnd) {
    struct Case {
        std::int32_t length, gates;
        bool message;
        std::size_t placedGates;
    };
    // Without gates the outcome follows float division: (100 - 64) / 0 is infinity and 0 / 0 is
    // NaN, neither of which is below 125, while (40 - 64) / 0 is minus infinity and is reported.
    const Case cases[] = {
        {1064, 8, false, 8}, // V = 125 exactly
        {1064, 9, true, 0},  // V = 111.1
        {1064, 1, false, 1}, // one gate: no hammer
        {100, 0, false, 0},  // endless spacing, no gates
        {64, 0, false, 0},   {40, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.gates);
        LevelWorld level(5);
        // The capture has to exist before the level is placed, or the error would be logged
        // unseen.
        cw::LogCapture log;
        level.Place(3, Record(c.length, c.gates, 4, 3.0f, true, false));
        EXPECT_EQ(log.Count(cw::LogLevel::Error, kSpacingError), c.message ? 1 : 0);
        EXPECT_EQ(Gates(level.world).size(), c.placedGates);
        EXPECT_EQ(Collectibles(level.world).size(), c.placedGates * 4);
        EXPECT_EQ(level.generator.allCollectibles.size(), c.placedGates * 5);
        const auto hammers = RootsNamed(level.world, HammerTemplate::kRightName).size() +
                             RootsNamed(level.world, HammerTemplate::kLeftName).size();
        // placedGates is unsigned, so 0 - 1 would wrap to a huge number; the condition keeps that
        // case at 0.
        EXPECT_EQ(hammers, c.placedGates > 0 ? c.placedGates - 1 : 0);
        if (c.placedGates == 0) {
            EXPECT_TRUE(RootsNamed(level.world, templates::SpikeTemplate::kName).empty());
            EXPECT_EQ(level.generator.totalCollectablePoint, 0);
        }
        EXPECT_EQ(RootsNamed(level.world, templates::PlatformTemplate::kName).size(), 1u);
        EXPECT_NE(level.generator.levelEndPrefab.instance.Get(), nullptr);
        EXPECT_NE(level.generator.confettiLeft.Get(), nullptr);
    }
}

TEST(LevelGeneratorTest, TheLevelNumberPicksTheRecordModuloTwenty) {
    struct Case {
        std::int32_t level;
        std::size_t entry;
        bool message;
    };
    // Level 0 is reported and still plays record 0. Level 20 reaches the same record through 20
    // mod 20 without a message, and 57 mod 20 is 17.
    const Case cases[] = {{0, 0, true},   {1, 1, false},  {19, 19, false}, {20, 0, false},
                          {21, 1, false}, {40, 0, false}, {57, 17, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        LevelWorld level(1);
        cw::LogCapture log;
        // Calls the generator directly so that it chooses from the records already in
        // levelStructs.
        level.generator.PlaceLevelObjects(c.level);
        EXPECT_EQ(log.Count(cw::LogLevel::Error, kLevelZeroError), c.message ? 1 : 0);
        const LevelStruct& record = level.generator.levelStructs[c.entry];
        EXPECT_EQ(level.generator.PlatformLength, record.PlatformLength);
        const auto platforms = RootsNamed(level.world, templates::PlatformTemplate::kName);
        ASSERT_EQ(platforms.size(), 1u);
        EXPECT_EQ(platforms[0]->LocalScale().z, static_cast<float>(record.PlatformLength + 10));
    }
}

TEST(LevelGeneratorTest, TheTotalCountsOnlyTheCollectiblesThatWerePlaced) {
    // One cube of each rank in the pool: most of a 3 x 8 layout cannot be supplied.
    LevelWorld level(11, 1);
    level.firstCubeNode.GetComponent<StackObject>()->ObjectHierarcy(ObjHierarcy::OBJ_10);
    cw::LogCapture log;
    level.Place(6, Record(600, 3, 8));
    const auto cubes = Collectibles(level.world);
    // Guards the point of the test: if all 24 were supplied, the checks below would not cover a
    // short row.
    ASSERT_LT(cubes.size(), 24u);
    // One warning is expected per cube that could not be supplied, so warnings and placed cubes
    // add up to 24.
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "left out"),
              24 - static_cast<int>(cubes.size()));
    std::int32_t sum = 0;
    for (const Collectible& c : cubes) {
        sum += CubeValue(RankOf(c.rank));
    }
    EXPECT_EQ(level.generator.totalCollectablePoint, sum);
    // The first cube is still added once for each of the three gates, however short the rows came
    // out.
    EXPECT_EQ(level.generator.allCollectibles.size(), cubes.size() + 3);
}

// Every placed node's name and position, in scene order.
std::vector<std::pair<std::string, cw::Vec3>> Layout(cw::World& world) {
    std::vector<std::pair<std::string, cw::Vec3>> layout;
    // Falls back to the persistent scene when the world has no active one.
    cw::Scene& scene = world.ActiveScene() ? *world.ActiveScene() : world.PersistentScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        layout.emplace_back(scene.Root(i)->Name(), scene.Root(i)->Position());
    }
    return layout;
}

TEST(LevelGeneratorTest, TheSeedDecidesTheLayout) {
    const LevelStruct record = Record(700, 5, 6, 3.5f, true, false);
    LevelWorld first(42);
    first.Place(8, record);
    LevelWorld again(42);
    again.Place(8, record);
    LevelWorld other(43);
    other.Place(8, record);
    // Names, positions and scene order all have to agree. Positions are compared exactly, since
    // the same seed runs the same arithmetic.
    EXPECT_EQ(Layout(first.world), Layout(again.world));
    EXPECT_NE(Layout(first.world), Layout(other.world));
}

TEST(LevelGeneratorTest, TheLevelEndRaisesBothConfettiToTheStepAndFiresLeftThenRight) {
    LevelWorld level(2);
    level.Place(3, Record(600, 2, 2));
    cw::Node& right = *level.generator.confettiRight;
    cw::Node& left = *level.generator.confettiLeft;
    // The lift is relative to where each confetti stands, so the starting points are kept before
    // the event.
    const cw::Vec3 right0 = right.Position();
    const cw::Vec3 left0 = left.Position();
    auto* rightFx = right.GetComponent<cw::ParticleSystem>();
    auto* leftFx = left.GetComponent<cw::ParticleSystem>();
    ASSERT_NE(rightFx, nullptr);
    ASSERT_NE(leftFx, nullptr);

    EventManager::LevelEnded(3);
    // The move is checked before any frame has run: it happens within the event itself, and only
    // the firing waits.
    EXPECT_EQ(right.Position() - right0, cw::Vec3(0.0f, 8.0f, 16.0f));
    EXPECT_EQ(left.Position() - left0, cw::Vec3(0.0f, 8.0f, 16.0f));

    // Frames of 1/30 s: the left one fires at 1.02 s (in frame 31), the right at 1.22 s
    // (frame 37).
    for (int frame = 1; frame <= 37; ++frame) {
        level.world.Frame(kFrame);
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        EXPECT_EQ(left.ActiveSelf(), frame >= 31);
        EXPECT_EQ(leftFx->IsPlaying(), frame >= 31);
        EXPECT_EQ(right.ActiveSelf(), frame >= 37);
        EXPECT_EQ(rightFx->IsPlaying(), frame >= 37);
    }

    // Inactive, the generator no longer listens.
    level.generatorNode.SetActive(false);
    // Taken after the first lift, so a second one would show as another 8 up and 16 forward.
    const cw::Vec3 before = right.Position();
    EventManager::LevelEnded(3);
    EXPECT_EQ(right.Position(), before);
}

TEST(LevelGeneratorTest, RegistersWithTheGameManagerOnCreationWithItsFirstCube) {
    cw::Random random(1);
    cw::World world(random);
    // The manager is created first so that it is there to be registered with when the generator
    // appears.
    auto& manager = world.CreateNode("manager").AddComponent<GameManager>();
    cw::Node& cube = world.Instantiate(templates::CubeTemplate::Make());
    // As in the game scene, the first cube is set while the generator's node is built, so
    // it is already there when the generator registers.
    const cw::Template scenePart("generator", [&cube](cw::Node& root) {
        root.AddComponent<LevelGenerator>().firstCube = cube.GetComponent<StackObject>();
    });
    cw::Node& node = world.Instantiate(scenePart);
    auto* generator = node.GetComponent<LevelGenerator>();
    EXPECT_TRUE(manager.levelGenerator.Is(generator));
    EXPECT_TRUE(manager.firstCube.Is(cube.GetComponent<StackObject>()));
}

} // namespace
} // namespace leveltest
