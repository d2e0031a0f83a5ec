// The numbered cube: the value rule, drawing a rank, and following material changes.
#include "stack/StackObject.h"
#include "core/EventManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "scenes/templates/CubeTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace templates = cubeway::scenes::templates;

using qv::tarn::globalDefines::CubeValue;
using qv::tarn::globalDefines::kRankCount;
using qv::tarn::globalDefines::MaterialList;
using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::RankOf;
using qv::tarn::globalDefines::SharedMaterialList;
using qv::tarn::globalDefines::StackObject;

namespace {

// Each call makes new material objects, so comparing pointers tells which series a cube was drawn
// from. The entry at index i serves rank i, and a count below kRankCount gives a list too short
// for the upper ranks.
SharedMaterialList MakeMaterials(int count, const std::string& prefix) {
    auto list = std::make_shared<MaterialList>();
    for (int i = 0; i < count; ++i) {
        list->push_back(std::make_shared<cw::Material>(prefix + std::to_string(i)));
    }
    return list;
}

// A single cube made from the template, without pool or stack manager. The members depend on each
// other in declaration order, from world to node to cube to body to renderer, so they cannot be
// reordered.
struct StackObjectTest : testing::Test {
    cw::Random random{1};
    cw::World world{random};
    cw::Node& node = world.Instantiate(templates::CubeTemplate::Make());
    StackObject& cube = *node.GetComponent<StackObject>();
    cw::MeshSlot& body = *cube.cubeMesh;
    cw::MeshRenderer& renderer = *body.GetNode().GetComponent<cw::MeshRenderer>();

    // Every label's text; they must all agree.
    std::string Text() const {
        // The first label stands for all of them, so the template must supply at least one.
        std::string first = cube.cubeText.front()->Text();
        for (const auto& label : cube.cubeText) {
            EXPECT_EQ(label->Text(), first);
        }
        return first;
    }
    // The material is left out on purpose of the rule: blanking removes the mesh and the text but
    // does not touch the material.
    void ExpectBlank() const {
        EXPECT_EQ(body.GetMesh(), nullptr);
        EXPECT_EQ(Text(), "");
    }
    // The rank is used directly as an index into both lists, so only real ranks may be passed, not
    // LENGTH.
    void ExpectDrawn(ObjHierarcy rank, const SharedMaterialList& materials) const {
        const auto r = static_cast<std::size_t>(rank);
        EXPECT_EQ(body.GetMesh(), cube.meshList[r]);
        EXPECT_EQ(renderer.GetMaterial(), (*materials)[r]); // the list's own material
        EXPECT_EQ(Text(), std::to_string(CubeValue(rank)));
    }
};

TEST_F(StackObjectTest, EachRankShowsTwiceTheValueOfTheRankBelowFromTwoToTwoThousandFortyEight) {
    ASSERT_EQ(cube.cubeText.size(), 4u);
    EXPECT_EQ(CubeValue(ObjHierarcy::OBJ_0), 2);
    EXPECT_EQ(CubeValue(ObjHierarcy::OBJ_10), 2048);
    EXPECT_EQ(CubeValue(ObjHierarcy::LENGTH), 0);
    for (int r = 0; r < kRankCount; ++r) {
        cube.ObjectHierarcy(RankOf(r));
        EXPECT_EQ(cube.GetObjHierarcy(), RankOf(r));
        // The expected text is worked out by shifting and not by CubeValue, so a mistake in that
        // function cannot hide itself: 2 << 0 is 2, 2 << 3 is 16 and 2 << 10 is 2048.
        EXPECT_EQ(Text(), std::to_string(2 << r)) << "rank " << r;
        ExpectDrawn(RankOf(r), cube.MaterialListRef());
    }
}

// LENGTH serves as the blank state. Setting a real rank afterwards must bring back mesh, text and
// material together, even though the material still belongs to the earlier rank OBJ_5.
TEST_F(StackObjectTest, LengthBlanksBodyAndLabelsButLeavesTheMaterialAndARealRankRestoresThem) {
    cube.SetObjHierarcy(ObjHierarcy::OBJ_5);
    const auto materialBefore = renderer.GetMaterial();
    cube.SetObjHierarcy(ObjHierarcy::LENGTH);
    ExpectBlank();
    EXPECT_EQ(renderer.GetMaterial(), materialBefore);

    cube.SetObjHierarcy(ObjHierarcy::OBJ_3);
    ExpectDrawn(ObjHierarcy::OBJ_3, cube.MaterialListRef());
}

// Drawing and storing are separate steps here: after AssignMeshAndText the cube looks like an 8
// while its rank is still LENGTH. Code that needs the rank must not infer it from the look.
TEST_F(StackObjectTest, ANewCubeIsBlankAndAssignMeshAndTextDrawsWithoutStoring) {
    EXPECT_EQ(cube.ObjectHierarcy(), ObjHierarcy::LENGTH);
    cube.AssignMeshAndText(ObjHierarcy::OBJ_2);
    EXPECT_EQ(cube.ObjectHierarcy(), ObjHierarcy::LENGTH);
    ExpectDrawn(ObjHierarcy::OBJ_2, cube.MaterialListRef());
}

// The cube takes the new series even when blank, but must not draw itself for it. The series shows
// up when the next real rank is set.
TEST_F(StackObjectTest, MaterialSeriesLoadOnABlankCubeKeepsItBlankAndIsUsedForTheNextRank) {
    const SharedMaterialList series = MakeMaterials(kRankCount, "series_");
    EventManager::UserMaterialLoad(series);
    EXPECT_EQ(cube.MaterialListRef(), series);
    ExpectBlank();

    cube.ObjectHierarcy(ObjHierarcy::OBJ_7);
    ExpectDrawn(ObjHierarcy::OBJ_7, series);
}

// The event reaches only active cubes. A parked one keeps both its old list and the material it
// was drawn with.
TEST_F(StackObjectTest, MaterialSeriesLoadRedrawsAnActiveCubeAtOnceAndSkipsAnInactiveOne) {
    cw::Node& parked = world.Instantiate(templates::CubeTemplate::Make());
    auto& parkedCube = *parked.GetComponent<StackObject>();
    parkedCube.ObjectHierarcy(ObjHierarcy::OBJ_1);
    // The rank is set before the node is switched off, so the parked cube has a drawn material to
    // compare later.
    parked.SetActive(false);
    cube.ObjectHierarcy(ObjHierarcy::OBJ_4);
    const SharedMaterialList before = cube.MaterialListRef();

    const SharedMaterialList series = MakeMaterials(kRankCount, "series_");
    EventManager::UserMaterialLoad(series);
    ExpectDrawn(ObjHierarcy::OBJ_4, series);
    EXPECT_EQ(parkedCube.MaterialListRef(), before);
    EXPECT_EQ(parked.FindChild("body")->GetComponent<cw::MeshRenderer>()->GetMaterial(),
              (*before)[1]);

    // Reactivated, it follows the next series again.
    parked.SetActive(true);
    const SharedMaterialList next = MakeMaterials(kRankCount, "next_");
    EventManager::UserMaterialLoad(next);
    // Activation must subscribe the cube again, otherwise a cube that was once parked would ignore
    // later series.
    EXPECT_EQ(parkedCube.MaterialListRef(), next);
}

TEST_F(StackObjectTest, SetMaterialListAloneChangesNothingUntilTheNextRedraw) {
    cube.ObjectHierarcy(ObjHierarcy::OBJ_6);
    const auto shown = renderer.GetMaterial();
    const SharedMaterialList series = MakeMaterials(kRankCount, "series_");
    cube.SetMaterialList(series);
    EXPECT_EQ(renderer.GetMaterial(), shown);
    // Setting the rank the cube already has still redraws it. An early return for an unchanged
    // rank would leave the old material on show.
    cube.ObjectHierarcy(ObjHierarcy::OBJ_6);
    ExpectDrawn(ObjHierarcy::OBJ_6, series);
}

// Pointers are compared for meshes and materials, so equal-looking copies per cube would fail.
// Drawing relies on the order of these lists, since the rank is the index.
TEST_F(StackObjectTest, TheTemplateMakesALooseCubeWithSharedAssetsAndLabelsFacingOut) {
    EXPECT_EQ(node.Name(), "cube");
    EXPECT_EQ(node.Tag(), "pick");
    EXPECT_EQ(node.Layer(), templates::CubeTemplate::kLooseCubeLayer);
    const auto* collider = node.GetComponent<cw::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->Size(), cw::Vec3(templates::CubeTemplate::kSide));
    EXPECT_EQ(collider->Centre(), cw::Vec3(0.0f));
    EXPECT_EQ(body.GetNode().Parent(), &node);

    // One mesh and one default material per rank, the same objects in every cube.
    const StackObject& other =
        *world.Instantiate(templates::CubeTemplate::Make()).GetComponent<StackObject>();
    ASSERT_EQ(cube.meshList.size(), static_cast<std::size_t>(kRankCount));
    EXPECT_EQ(cube.meshList, other.meshList);
    EXPECT_EQ(cube.MaterialListRef(), other.MaterialListRef());
    ASSERT_EQ(cube.MaterialListRef()->size(), static_cast<std::size_t>(kRankCount));
    for (int r = 0; r < kRankCount; ++r) {
        const auto i = static_cast<std::size_t>(r);
        EXPECT_EQ(cube.meshList[i]->Name(), "cube_rank_" + std::to_string(r));
        const cw::Material& material = *(*cube.MaterialListRef())[i];
        EXPECT_TRUE(material.HasColor(cw::Material::kBaseColor));
        // Looking only at lower ranks compares each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(material.GetColor(), (*cube.MaterialListRef())[j]->GetColor())
                << "ranks " << j << " and " << r << " look alike";
        }
    }

    // Each label sits just outside its face and faces out of it (top, camera side, sides).
    std::vector<cw::Vec3> faces;
    for (const auto& label : cube.cubeText) {
        const cw::Node& labelNode = label->GetNode();
        const cw::Vec3 out = glm::normalize(labelNode.LocalPosition());
        // Half the side is the distance from the cube's centre to a face, so a label any closer
        // would sit in or under the surface.
        EXPECT_GT(glm::length(labelNode.LocalPosition()), templates::CubeTemplate::kSide * 0.5f);
        // With unit vectors a dot product of 1 means the same direction. A label turned inwards
        // would give -1.
        EXPECT_NEAR(glm::dot(labelNode.Forward(), out), 1.0f, 1e-5f) << labelNode.Name();
        faces.push_back(glm::round(out));
    }
    // Rounding turns the directions into whole axes, and the comparison also fixes the order of
    // the labels in cubeText.
    EXPECT_EQ(faces, (std::vector<cw::Vec3>{{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}}));
}

// rank is a plain number so that values outside the enumerators can be tried. meshes and materials
// are the list lengths to use, and a negative materials means no list at all.
struct UndrawableCase {
    const char* what;
    int rank;
    int meshes;
    int materials;
};

class StackObjectUndrawableTest : public StackObjectTest,
                                  public testing::WithParamInterface<UndrawableCase> {};

TEST_P(StackObjectUndrawableTest, IsDrawnBlankWithAWarningInsteadOfReadingOutOfRange) {
    const UndrawableCase& c = GetParam();
    // Starting from a drawn cube matters, because a new cube is already blank and the check would
    // pass even if nothing happened.
    cube.ObjectHierarcy(ObjHierarcy::OBJ_0); // something drawn, to see it go blank
    cube.meshList.resize(static_cast<std::size_t>(c.meshes));
    cube.SetMaterialList(c.materials < 0 ? nullptr : MakeMaterials(c.materials, "short_"));

    cw::LogCapture log;
    // The shortened lists take effect only here, since changing them does not redraw the cube. The
    // capture therefore sees one drawing attempt and expects one warning.
    cube.ObjectHierarcy(RankOf(c.rank));
    ExpectBlank();
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "drawn blank"), 1) << c.what;
}

// Each case breaks one condition. With 5 materials the valid indexes are 0 to 4, so rank 5 has a
// mesh but no material; with 10 meshes rank 10 has a material but no mesh.
INSTANTIATE_TEST_SUITE_P(Cases, StackObjectUndrawableTest,
                         testing::Values(UndrawableCase{"rank above LENGTH", 12, 11, 11},
                                         UndrawableCase{"negative rank", -1, 11, 11},
                                         UndrawableCase{"material list too short", 5, 11, 5},
                                         UndrawableCase{"no material list", 0, 11, -1},
                                         UndrawableCase{"mesh list too short", 10, 10, 11}));

} // namespace
