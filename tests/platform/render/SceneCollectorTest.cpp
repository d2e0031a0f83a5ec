// The scene collector's walk of the world, which the avatar rig, the particle drawer and
// the UI drawer take their node lists from.
#include "platform/render/gl/SceneCollector.h"

#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(SceneCollectorTest, ListsHiddenMeshesTopCanvasesAndSystemsAndFollowsTheStructure) {
    cw::Random random{4};
    cw::World world{random};
    cw::Node& shown = world.CreateNode("shown");
    shown.AddComponent<cw::MeshSlot>(std::make_shared<const cw::Mesh>("cube_rank_0"));
    shown.AddComponent<cw::MeshRenderer>();
    cw::Node& hidden = world.CreateNode("hidden");
    hidden.AddComponent<cw::MeshSlot>(std::make_shared<const cw::Mesh>("ladder_step"));
    hidden.AddComponent<cw::MeshRenderer>().SetEnabled(false);
    hidden.SetActive(false);
    // A canvas inside another is drawn with the outer one: only the outer is listed.
    cw::Node& outer = world.CreateNode("outer");
    cw::Canvas& outerCanvas = outer.AddComponent<cw::Canvas>();
    outer.CreateChild("panel").CreateChild("inner").AddComponent<cw::Canvas>();
    cw::Node& second = world.CreateNode("second");
    cw::Canvas& secondCanvas = second.AddComponent<cw::Canvas>();

    cw::gl::SceneCollector collector;
    cw::gl::SceneSnapshot snapshot;
    collector.Collect(world, snapshot);
    std::vector<std::string> meshes;
    collector.ForEachMeshNode(
        [&meshes](cw::Node&, const cw::Mesh& mesh) { meshes.push_back(mesh.Name()); });
    EXPECT_EQ(meshes, (std::vector<std::string>{"cube_rank_0", "ladder_step"}));
    ASSERT_EQ(snapshot.meshes.size(), 1u);
    EXPECT_EQ(collector.Canvases(), (std::vector<cw::Canvas*>{&outerCanvas, &secondCanvas}));
    EXPECT_TRUE(collector.ParticleSystems().empty());

    // A node made between frames is a structure change: the lists are made again.
    const std::uint64_t before = collector.Rebuilds();
    collector.Collect(world, snapshot);
    EXPECT_EQ(collector.Rebuilds(), before);
    cw::ParticleSystem& confetti =
        world.CreateNode("confetti").AddComponent<cw::ParticleSystem>("confetti");
    collector.Collect(world, snapshot);
    EXPECT_EQ(collector.Rebuilds(), before + 1);
    EXPECT_EQ(collector.ParticleSystems(), (std::vector<cw::ParticleSystem*>{&confetti}));
}

} // namespace
