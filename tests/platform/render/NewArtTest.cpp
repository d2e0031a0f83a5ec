// A new obstacle kind needs no edit under src/platform/: this test registers, from its own
// code and beside the game's art, a mesh, a particle look and the pose of a new animation
// state, places a template that uses them, and the renderer draws the new shape (not the
// unit box it draws for a name nobody registered), its particles, and the rig the new pose.
#include "GlTestContext.h"
#include "platform/animation/Animator.h"
#include "platform/camera/CameraBrain.h"
#include "platform/render/ArtRegistry.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/AvatarRig.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/Template.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "scenes/art/ArtNames.h"
#include "scenes/art/GameArt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using cw::Vec3;
using rendertest::kViewSize;

constexpr const char* kBarrierMesh = "test_barrier";
constexpr const char* kDustLook = "test_dust";
constexpr const char* kCheerState = "Cheer";

// The game's art and the new kind's: a wedge standing on the unit box's floor, a slow
// cloud of dust and a cheering pose with both arms up.
std::shared_ptr<cw::ArtRegistry> ArtWithTheNewKind() {
    auto art = std::make_shared<cw::ArtRegistry>();
    cubeway::scenes::art::RegisterGameArt(*art);
    art->meshes.Register(kBarrierMesh, [](cw::gl::MeshGeometry& g) {
        g.AddPyramid({0.0f, -0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1.0f, 1.0f);
    });
    cw::gl::ParticleKind dust;
    dust.rate = 60.0f;
    dust.upSpeed = {0.5f, 1.0f};
    dust.gravity = 0.0f;
    dust.life = {1.0f, 1.5f};
    dust.size = {0.3f, 0.4f};
    dust.palette = {{0.9f, 0.3f, 0.1f, 1.0f}};
    art->particles.Register(kDustLook, dust);
    art->poses.Register(kCheerState, [](double) {
        cw::gl::AvatarPose p;
        p.armLeft = p.armRight = 170.0f;
        return p;
    });
    return art;
}

// The new obstacle as its template would build it: the shape, and a child that emits.
cw::Template Barrier() {
    return cw::Template("barrier", [](cw::Node& root) {
        root.AddComponent<cw::MeshSlot>(std::make_shared<const cw::Mesh>(kBarrierMesh));
        auto material = std::make_shared<cw::Material>("barrier");
        material->SetColor({0.1f, 0.2f, 0.9f, 1.0f});
        root.AddComponent<cw::MeshRenderer>(material);
        cw::Node& dust = root.CreateChild("dust");
        dust.SetLocalPosition({6.0f, 0.0f, 0.0f});
        dust.AddComponent<cw::ParticleSystem>(kDustLook, true);
    });
}

// Pixels that differ from the sky: the leftmost pixel of their row, where nothing stands.
int Drawn(const std::vector<std::uint8_t>& frame, int x0, int x1) {
    int count = 0;
    for (int y = 0; y < kViewSize; ++y) {
        const std::uint8_t* sky = &frame[static_cast<std::size_t>(y * kViewSize * 4)];
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = &frame[static_cast<std::size_t>((y * kViewSize + x) * 4)];
            const int d =
                std::abs(p[0] - sky[0]) + std::abs(p[1] - sky[1]) + std::abs(p[2] - sky[2]);
            count += d > 24 ? 1 : 0;
        }
    }
    return count;
}

// A world drawing with art: the barrier placed in front of the camera, drawn for a second.
struct Placed {
    cw::Random random{6};
    cw::World world{random};
    std::vector<std::string> errors;
    std::vector<std::uint8_t> frame;

    explicit Placed(std::shared_ptr<cw::ArtRegistry> art) {
        art->onMissing = [this](const std::string& error) { errors.push_back(error); };
        cw::Services services;
        services.art = art.get();
        world.SetServices(services);
        cw::Node& camera = world.CreateNode("camera");
        camera.SetPosition({3.0f, 1.0f, -9.0f});
        camera.AddComponent<cw::CameraBrain>();
        world.Instantiate(Barrier());
        auto renderer = cw::MakeGlRenderer(art);
        EXPECT_FALSE(renderer->Initialize().has_value());
        for (int i = 0; i < 30; ++i) {
            world.Frame(cw::SecondsToTicks(1.0 / 30.0));
            renderer->Render(world, kViewSize, kViewSize);
        }
        glFinish();
        frame = rendertest::ReadFrame();
    }
};

TEST(NewObstacleKind, ItsMeshAndParticleLookRegisteredByTheGameAreDrawn) {
    auto& gl = rendertest::GlTestContext::Shared();
    if (gl.context == nullptr) {
        GTEST_SKIP() << "no GL 3.3 core context: " << gl.error;
    }
    SDL_GL_MakeCurrent(gl.window, gl.context);
    const Placed registered(ArtWithTheNewKind());
    EXPECT_TRUE(registered.errors.empty()) << registered.errors.front();

    // The same template against the game's art alone: both names are reported, and the
    // shape is drawn as the unit box.
    auto gameOnly = std::make_shared<cw::ArtRegistry>();
    cubeway::scenes::art::RegisterGameArt(*gameOnly);
    const Placed unregistered(gameOnly);
    ASSERT_EQ(unregistered.errors.size(), 2u);
    EXPECT_NE(unregistered.errors[0].find("\"test_barrier\""), std::string::npos);
    EXPECT_NE(unregistered.errors[1].find("\"test_dust\""), std::string::npos);

    // The wedge covers less of the screen's middle than the box drawn in its place.
    const int wedge = Drawn(registered.frame, 20, 80);
    const int box = Drawn(unregistered.frame, 20, 80);
    EXPECT_GT(wedge, 100);
    EXPECT_LT(wedge, box * 8 / 10);
    // The dust shows to the right of the barrier.
    EXPECT_GT(Drawn(registered.frame, 96, kViewSize), 20);
}

TEST(NewObstacleKind, ANewAnimationStateIsPosedByItsRegisteredPose) {
    const std::shared_ptr<cw::ArtRegistry> art = ArtWithTheNewKind();
    cw::Random random{2};
    cw::World world{random};
    std::vector<std::string> errors;
    art->onMissing = [&errors](const std::string& error) { errors.push_back(error); };
    cw::Services services;
    services.art = art.get();
    world.SetServices(services);
    cw::Node& runner = world.CreateNode("runner");
    runner.AddComponent<cw::Animator>().AddState(kCheerState, 1.0f, true);
    runner.CreateChild("body").AddComponent<cw::MeshSlot>(
        std::make_shared<const cw::Mesh>(std::string(cubeway::scenes::art::kAvatarMesh)));
    EXPECT_TRUE(errors.empty());

    cw::gl::AvatarRig rig(art->poses, art->figure);
    const int key = 0;
    EXPECT_FLOAT_EQ(rig.Track(&key, kCheerState, 1.0).armLeft, 170.0f);
    // Without the registration the state is reported the moment the figure is made.
    auto gameOnly = std::make_shared<cw::ArtRegistry>();
    cubeway::scenes::art::RegisterGameArt(*gameOnly);
    EXPECT_EQ(gameOnly->MissingPoses(*runner.GetComponent<cw::Animator>()).size(), 1u);
}

} // namespace
