// The cube pool: start-up by rank, handing out, expanding on demand and taking back.
#include "level/ObjectPooler.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "scenes/templates/CubeTemplate.h"
#include "stack/StackObject.h"

#include <gtest/gtest.h>

namespace templates = cubeway::scenes::templates;

using qv::tarn::globalDefines::kRankCount;
using qv::tarn::globalDefines::MaterialList;
using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::RankOf;
using qv::tarn::globalDefines::StackObject;

namespace {

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

// Works only for nodes that carry a StackObject, as the template's cubes do; the component is
// dereferenced without a check.
ObjHierarcy RankOfNode(const cw::Node& node) {
    return node.GetComponent<StackObject>()->ObjectHierarcy();
}

// Members are initialised in this order and each needs the one before it: the world takes the
// generator, the pool node comes from the world, and the pool is a component on that node.
struct PoolTest : testing::Test {
    cw::Random random{1};
    cw::World world{random};
    cw::Node& poolNode = world.CreateNode("pool");
    ObjectPooler& pool = poolNode.AddComponent<ObjectPooler>();

    // Fills the pool with one item of the cube template before the first frame.
    void Fill(std::int32_t amount, bool shouldExpand) {
        pool.itemsToPool.push_back({amount, templates::CubeTemplate::Make(), shouldExpand});
        // The pool makes its cubes during this frame, so pooledObjects can be read only after it.
        world.Frame(kFrame);
    }
    // Takes a cube of the rank and activates it, as the level does with collectibles.
    cw::Node* TakeAndPlace(ObjHierarcy rank) {
        // Null when the rank has no free cube and the pool may not expand. Activation is what
        // marks the cube as taken; without it the next request would get the same cube again.
        cw::Node* node = pool.GetPooledObject(rank);
        if (node) {
            node->SetActive(true);
        }
        return node;
    }
};

TEST_F(PoolTest, BecomesTheSharedPoolOnCreation) {
    EXPECT_EQ(ObjectPooler::SharedInstance.Get(), &pool);
    cw::Node& second = world.CreateNode("second pool");
    auto& latest = second.AddComponent<ObjectPooler>();
    // The newest pool takes over the shared instance as soon as it is added, with no frame in
    // between.
    EXPECT_EQ(ObjectPooler::SharedInstance.Get(), &latest);
}

TEST_F(PoolTest, StartUpMakesInactiveChildrenRunningThroughTheRanksInCreationOrder) {
    Fill(22, false);
    ASSERT_EQ(pool.pooledObjects.size(), 22u);
    ASSERT_EQ(poolNode.ChildCount(), 22u);
    for (std::size_t i = 0; i < pool.pooledObjects.size(); ++i) {
        cw::Node* node = pool.pooledObjects[i].Get();
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->ActiveSelf());
        EXPECT_EQ(node->Parent(), &poolNode);
        // Ranks repeat every eleven cubes: 0 and 11 have the first rank, 10 and 21 the last, so 22
        // cubes give two of each. Later tests count on this layout.
        EXPECT_EQ(RankOfNode(*node), RankOf(static_cast<int>(i) % kRankCount)) << "cube " << i;
        // The rank is drawn, not only stored.
        EXPECT_NE(node->GetComponent<StackObject>()->cubeMesh->GetMesh(), nullptr);
    }
}

TEST_F(PoolTest, AnItemWithNothingToPoolCreatesNothing) {
    // Zero and negative amounts are both skipped at start-up, even though the items may expand.
    pool.itemsToPool.push_back({0, templates::CubeTemplate::Make(), true});
    pool.itemsToPool.push_back({-3, templates::CubeTemplate::Make(), true});
    world.Frame(kFrame);
    EXPECT_TRUE(pool.pooledObjects.empty());
    EXPECT_EQ(poolNode.ChildCount(), 0u);
}

TEST_F(PoolTest, HandsOutTheEarliestFreeCubeOfTheRankDetachedAndStillInactive) {
    Fill(22, false);
    cw::Node* first = pool.GetPooledObject(ObjHierarcy::OBJ_4);
    ASSERT_EQ(first, pool.pooledObjects[4].Get());
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_FALSE(first->ActiveSelf());
    // Inactive means free: asked again before activation, the same cube comes back.
    EXPECT_EQ(pool.GetPooledObject(ObjHierarcy::OBJ_4), first);
    first->SetActive(true);
    // With the cube at index 4 active, the search moves on to the next of its rank, at 4 + 11 =
    // 15.
    EXPECT_EQ(pool.GetPooledObject(ObjHierarcy::OBJ_4), pool.pooledObjects[15].Get());
}

TEST_F(PoolTest, NoFreeCubeAndNoExpansionReturnsNullWithAWarningNamingTheRank) {
    Fill(22, false);
    // These two takes use up the rank's whole stock of two, so the next request finds nothing
    // free.
    ASSERT_NE(TakeAndPlace(ObjHierarcy::OBJ_4), nullptr);
    ASSERT_NE(TakeAndPlace(ObjHierarcy::OBJ_4), nullptr);

    cw::LogCapture log;
    EXPECT_EQ(pool.GetPooledObject(ObjHierarcy::OBJ_4), nullptr);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "OBJ_4"), 1);
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "expand"), 0);
    EXPECT_EQ(pool.pooledObjects.size(), 22u);
}

TEST_F(PoolTest, AnExpandableItemMakesANewCubeOfTheAskedRankWhenNoneIsFree) {
    Fill(22, true);
    TakeAndPlace(ObjHierarcy::OBJ_4);
    TakeAndPlace(ObjHierarcy::OBJ_4);

    cw::LogCapture log;
    cw::Node* made = pool.GetPooledObject(ObjHierarcy::OBJ_4);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "expand"), 1);
    EXPECT_EQ(RankOfNode(*made), ObjHierarcy::OBJ_4);
    EXPECT_NE(made->GetComponent<StackObject>()->cubeMesh->GetMesh(), nullptr);
    EXPECT_FALSE(made->ActiveSelf());
    EXPECT_EQ(made->Parent(), nullptr);
    ASSERT_EQ(pool.pooledObjects.size(), 23u);
    // The new cube goes to the end of the list, so the indices of the earlier cubes stay as they
    // were.
    EXPECT_EQ(pool.pooledObjects.back().Get(), made);
    // While it is free, it is what the next request for the rank gets.
    EXPECT_EQ(pool.GetPooledObject(ObjHierarcy::OBJ_4), made);
    EXPECT_EQ(pool.pooledObjects.size(), 23u);
}

TEST_F(PoolTest, AGivenBackCubeIsParkedWhereItsParentLeftItAndReusedFirst) {
    Fill(22, false);
    cw::Node* a = TakeAndPlace(ObjHierarcy::OBJ_9);
    cw::Node* b = TakeAndPlace(ObjHierarcy::OBJ_9);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    cw::Node& holder = world.CreateNode("holder");
    // A parent other than the pool shows that giving a cube back moves and deactivates it but
    // leaves its parent alone. It is detached only when handed out again, as the last check shows.
    b->SetParent(&holder);
    b->SetPosition({1.0f, 2.0f, 3.0f});

    pool.DestroyGameObj(*b);
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_EQ(b->Position(), cw::Vec3(ObjectPooler::kParkingSpot));
    EXPECT_EQ(b->Parent(), &holder);
    EXPECT_NE(a->Parent(), &poolNode);

    cw::Node* again = pool.GetPooledObject(ObjHierarcy::OBJ_9);
    // The two cubes of this rank sit at indices 9 and 20. The one at 9 is still active, so the
    // search passes it and returns the parked one.
    EXPECT_EQ(again, b);
    EXPECT_EQ(again->Parent(), nullptr);
}

TEST_F(PoolTest, ChangingMaterialsRedrawsEveryCubeWithItsOwnRankAndList) {
    Fill(11, false);
    // One separate material per rank. They share a name but are compared by pointer, so a cube
    // drawn with another rank's material is caught.
    auto series = std::make_shared<MaterialList>();
    for (int i = 0; i < kRankCount; ++i) {
        series->push_back(std::make_shared<cw::Material>("series"));
    }
    for (const auto& ref : pool.pooledObjects) {
        ref->GetComponent<StackObject>()->SetMaterialList(series);
    }

    // The argument is null, yet each cube ends up drawn from the list set on it above.
    pool.ChangeMaterialsOfPoolObjs(nullptr);
    for (std::size_t i = 0; i < pool.pooledObjects.size(); ++i) {
        cw::Node& node = *pool.pooledObjects[i];
        // Eleven cubes are one per rank, so the index serves as both the expected rank and the
        // place in the material list.
        EXPECT_EQ(RankOfNode(node), RankOf(static_cast<int>(i)));
        EXPECT_EQ(node.FindChild("body")->GetComponent<cw::MeshRenderer>()->GetMaterial(),
                  (*series)[i]);
    }
}

} // namespace

namespace {

TEST_F(PoolTest, AParkedStackEntryIsNotHandedOutUntilItLeavesTheStack) {
    Fill(11, false);
    cw::Node* cube = TakeAndPlace(ObjHierarcy::OBJ_3);
    ASSERT_NE(cube, nullptr);
    // Taken into the stack: the node goes back to the pool but stays the entry's record.
    auto* record = cube->GetComponent<StackObject>();
    // Being inactive is not enough to be free: while this flag is set the search skips the cube.
    // The pool holds one cube of the rank and may not expand, so the request below gets null.
    record->isStacked = true;
    pool.DestroyGameObj(*cube);
    EXPECT_EQ(pool.GetPooledObject(ObjHierarcy::OBJ_3), nullptr);
    // Deposited, merged away or cut off: free stock again.
    record->isStacked = false;
    // Clearing the flag alone frees the cube; the pool needs no further call.
    EXPECT_EQ(pool.GetPooledObject(ObjHierarcy::OBJ_3), cube);
}

} // namespace
