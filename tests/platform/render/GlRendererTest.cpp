// The 3D renderer drawing real frames into a hidden window's GL 3.3 core context (SDL's
// offscreen driver with Mesa's software rasteriser), read back pixel by pixel: what is
// in front of the camera shows where the camera's pose puts it, transparent meshes
// blend back to front over opaque ones, and batches cost one draw call per mesh.
#include "platform/render/gl/GlRenderer.h"
#include "GlTestContext.h"
#include "platform/camera/CameraBrain.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/SceneLook.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "scenes/art/GameArt.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using cw::Vec3;
using cw::Vec4;

constexpr int kSize = 128;

// The suite's hidden window and GL 3.3 core context (shared with the other GL tests).
rendertest::GlTestContext& SharedContext() {
    return rendertest::GlTestContext::Shared();
}

struct Rgb {
    int r, g, b;
};

class GlRendererTest : public testing::Test {
protected:
    void SetUp() override {
        auto& gl = SharedContext();
        if (gl.context == nullptr) {
            GTEST_SKIP() << "no GL 3.3 core context: " << gl.error;
        }
        SDL_GL_MakeCurrent(gl.window, gl.context);
        renderer = cw::MakeGlRenderer(cubeway::scenes::art::GameArt());
        const auto error = renderer->Initialize();
        ASSERT_FALSE(error.has_value()) << *error;
    }

    // A camera brain at a position, turned by Euler angles (degrees), seeing 60 degrees.
    cw::Node& Camera(const Vec3& position, const Vec3& euler = Vec3{0.0f}) {
        cw::Node& node = world.CreateNode("camera");
        node.SetPosition(position);
        node.SetEulerAngles(euler);
        node.AddComponent<cw::CameraBrain>();
        return node;
    }

    // A node drawing the named mesh in a fresh material of this colour.
    cw::Node& Mesh(const std::string& mesh, const Vec3& position, const Vec3& scale,
                   const Vec4& color) {
        cw::Node& node = world.CreateNode(mesh);
        node.SetPosition(position);
        node.SetLocalScale(scale);
        node.AddComponent<cw::MeshSlot>(std::make_shared<const cw::Mesh>(mesh));
        auto material = std::make_shared<cw::Material>(mesh);
        material->SetColor(color);
        material->SetGloss(0.0f);
        node.AddComponent<cw::MeshRenderer>(material);
        return node;
    }

    void Draw() {
        renderer->Render(world, kSize, kSize);
        glFinish();
    }

    // The pixel at x, y counted from the bottom-left corner.
    static Rgb Pixel(int x, int y) {
        std::array<std::uint8_t, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2]};
    }
    static Rgb Centre() { return Pixel(kSize / 2, kSize / 2); }

    // Whether a pixel lies within the sky's gradient, from below the horizon to the zenith.
    static bool IsSky(const Rgb& p) {
        const cw::gl::SceneLook look;
        const std::array<int, 3> got{p.r, p.g, p.b};
        for (int c = 0; c < 3; ++c) {
            const float lo =
                std::min({look.skyZenith[c], look.skyHorizon[c], look.skyBelow[c]}) * 255.0f - 3.0f;
            const float hi =
                std::max({look.skyZenith[c], look.skyHorizon[c], look.skyBelow[c]}) * 255.0f + 3.0f;
            if (static_cast<float>(got[static_cast<std::size_t>(c)]) < lo ||
                static_cast<float>(got[static_cast<std::size_t>(c)]) > hi) {
                return false;
            }
        }
        return true;
    }

    cw::Random random{3};
    cw::World world{random};
    std::unique_ptr<cw::FrameRenderer> renderer;
};

TEST_F(GlRendererTest, ARedCubeInFrontOfTheCameraShowsRedAtTheCentreAndSkyAtTheCorners) {
    Camera({0.0f, 0.0f, -5.0f});
    Mesh("cube_rank_0", Vec3{0.0f}, Vec3{1.5f}, {1.0f, 0.0f, 0.0f, 1.0f});
    Draw();
    const Rgb centre = Centre();
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.g, 60);
    EXPECT_LT(centre.b, 60);
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{kSize - 2, 1}, std::pair{1, kSize - 2},
                               std::pair{kSize - 2, kSize - 2}}) {
        const Rgb corner = Pixel(x, y);
        EXPECT_TRUE(IsSky(corner))
            << x << "," << y << ": " << corner.r << " " << corner.g << " " << corner.b;
    }
    // The sky is a gradient: bluer toward the zenith than at the bottom of the view.
    EXPECT_LT(Pixel(1, kSize - 2).r, Pixel(1, 1).r);
}

TEST_F(GlRendererTest, TheCameraPoseDecidesWhereThingsShow) {
    // Looking along +z, world +x is on the right of the screen; a camera turned 90 degrees
    // to the right (yaw) looks along +x and sees there what was on the right.
    Mesh("cube_rank_0", {3.0f, 0.0f, 0.0f}, Vec3{2.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    cw::Node& camera = Camera({0.0f, 0.0f, -6.0f});
    Draw();
    const Rgb right = Pixel(kSize * 3 / 4 + 8, kSize / 2);
    EXPECT_GT(right.r, 150);
    EXPECT_TRUE(IsSky(Pixel(kSize / 4 - 8, kSize / 2)));

    camera.SetPosition({-5.0f, 0.0f, 0.0f});
    camera.SetEulerAngles({0.0f, 90.0f, 0.0f});
    Draw();
    EXPECT_GT(Centre().r, 150);
    // Pitching down (positive x angle) brings what is below the view's centre up into it.
    camera.SetPosition({3.0f, 6.0f, -2.0f});
    camera.SetEulerAngles({90.0f, 0.0f, 0.0f});
    Draw();
    EXPECT_GT(Centre().r, 150);
}

TEST_F(GlRendererTest, AGlossyFloorShowsTheSunsHighlightOnlyWhereItMirrorsTheSun) {
    // A floor whose top is at the origin, seen at its centre from 10 units away: once from
    // where it mirrors the sun (the camera on the light's reflection off the floor) and
    // once from the sun's side, where nothing is mirrored toward the camera.
    cw::Node& floor =
        Mesh("platform", {0.0f, -0.1f, 0.0f}, {20.0f, 0.2f, 20.0f}, {0.4f, 0.4f, 0.4f, 1.0f});
    const Vec3 toLight = glm::normalize(cw::gl::SceneLook{}.toLight);
    const Vec3 mirrored{-toLight.x, toLight.y, -toLight.z};
    cw::Node& camera = Camera(Vec3{0.0f});
    const auto centreAt = [&](const Vec3& toCamera, float gloss) {
        camera.SetPosition(toCamera * 10.0f);
        const float pitch = glm::degrees(std::asin(toCamera.y));
        const float yaw = glm::degrees(std::atan2(-toCamera.x, -toCamera.z));
        camera.SetEulerAngles({pitch, yaw, 0.0f});
        floor.GetComponent<cw::MeshRenderer>()->GetMaterial()->SetGloss(gloss);
        Draw();
        return Centre();
    };
    for (const float gloss : {0.3f, 1.0f}) {
        SCOPED_TRACE(gloss);
        const Rgb matteMirror = centreAt(mirrored, 0.0f);
        const Rgb glossyMirror = centreAt(mirrored, gloss);
        EXPECT_GT(glossyMirror.r, matteMirror.r + 25);
        EXPECT_GT(glossyMirror.g, matteMirror.g + 25);
        const Rgb matteSunSide = centreAt(toLight, 0.0f);
        const Rgb glossySunSide = centreAt(toLight, gloss);
        EXPECT_NEAR(glossySunSide.r, matteSunSide.r, 3);
        EXPECT_NEAR(glossySunSide.g, matteSunSide.g, 3);
    }
}

TEST_F(GlRendererTest, FacesTurnedAwayAreCulledSoFromInsideABoxTheSkyShows) {
    Camera(Vec3{0.0f});
    Mesh("platform", Vec3{0.0f}, Vec3{20.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    Draw();
    EXPECT_TRUE(IsSky(Centre()));
}

TEST_F(GlRendererTest, AHalfTransparentPlaneInFrontOfAnOpaqueOneBlendsWithIt) {
    Camera({0.0f, 0.0f, -6.0f});
    // Created first, so that drawing in scene order would hide the opaque plane behind it.
    Mesh("sort_gate_pane", {0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 0.1f}, {1.0f, 0.0f, 0.0f, 0.5f});
    Mesh("platform", {0.0f, 0.0f, 2.0f}, {6.0f, 6.0f, 0.1f}, {0.0f, 1.0f, 0.0f, 1.0f});
    Draw();
    const Rgb both = Centre();
    // Half red over green: both well present, blue low.
    EXPECT_GT(both.r, 60);
    EXPECT_GT(both.g, 60);
    EXPECT_LT(both.b, 60);
    // Outside the pane only the opaque green shows.
    const Rgb green = Pixel(kSize / 2, kSize / 2 + 40);
    EXPECT_LT(green.r, 40);
    EXPECT_GT(green.g, 120);
}

TEST_F(GlRendererTest, TransparentMeshesAreDrawnBackToFront) {
    Camera({0.0f, 0.0f, -6.0f});
    // The near red pane is created first; drawn in that order the far blue one would be
    // blended last and dominate, or be hidden behind the red.
    Mesh("sort_gate_pane", {0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 0.1f}, {1.0f, 0.0f, 0.0f, 0.6f});
    Mesh("deposit_gate_sign", {0.0f, 0.0f, 2.0f}, {6.0f, 6.0f, 0.1f}, {0.0f, 0.0f, 1.0f, 0.6f});
    Draw();
    const Rgb p = Centre();
    EXPECT_GT(p.r, p.b + 30);
    EXPECT_GT(p.b, 30);
}

TEST_F(GlRendererTest, NearAndFarCubesOfOneMeshEachShowInTheirOwnColour) {
    // The near cube is large on screen and drawn in medium detail, the far one a few
    // pixels wide and drawn in coarse detail: two runs of one mesh's instances.
    Camera({0.0f, 0.0f, -6.0f});
    Mesh("cube_rank_10", {-1.2f, 0.0f, 0.0f}, Vec3{2.4f}, {1.0f, 0.0f, 0.0f, 1.0f});
    Mesh("cube_rank_10", {3.0f, 0.0f, 14.0f}, Vec3{1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
    Draw();
    const Rgb near = Pixel(36, kSize / 2);
    EXPECT_GT(near.r, 150);
    EXPECT_LT(near.b, 60);
    const Rgb far = Pixel(81, kSize / 2);
    EXPECT_GT(far.b, 150);
    EXPECT_LT(far.r, 60);
}

TEST_F(GlRendererTest, FortyCubesOfOneMeshCostOneDrawCall) {
    Camera({0.0f, 6.0f, -25.0f}, {10.0f, 0.0f, 0.0f});
    Draw();
    const int empty = renderer->DrawCalls();
    EXPECT_GE(empty, 1);
    for (int i = 0; i < 40; ++i) {
        // Each with a material of its own: materials are per instance, not per batch.
        const float x = static_cast<float>(i % 8) * 2.0f - 7.0f;
        const float z = static_cast<float>(i / 8) * 2.0f;
        Mesh("cube_rank_3", {x, 1.0f, z}, Vec3{1.5f},
             {0.2f + 0.02f * static_cast<float>(i), 0.5f, 0.5f, 1.0f});
    }
    Draw();
    EXPECT_EQ(renderer->DrawCalls(), empty + 1);
    Mesh("cube_rank_4", {0.0f, 4.0f, 0.0f}, Vec3{1.5f}, {1.0f, 1.0f, 0.0f, 1.0f});
    Draw();
    EXPECT_EQ(renderer->DrawCalls(), empty + 2);
}

TEST_F(GlRendererTest, AnUnknownMeshNameDrawsAUnitBoxAndWarnsOnce) {
    cw::LogCapture log;
    Camera({0.0f, 0.0f, -5.0f});
    Mesh("mystery_shape", Vec3{0.0f}, Vec3{1.5f}, {0.0f, 0.0f, 1.0f, 1.0f});
    Mesh("mystery_shape", {3.0f, 0.0f, 0.0f}, Vec3{1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
    Draw();
    Draw();
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "mystery_shape"), 1);
    EXPECT_GT(Centre().b, 150);
    EXPECT_LT(Centre().r, 60);
}

TEST_F(GlRendererTest, HiddenNodesAndDisabledRenderersAreNotDrawn) {
    Camera({0.0f, 0.0f, -5.0f});
    cw::Node& cube = Mesh("cube_rank_0", Vec3{0.0f}, Vec3{1.5f}, {1.0f, 0.0f, 0.0f, 1.0f});
    cube.GetComponent<cw::MeshRenderer>()->SetEnabled(false);
    Draw();
    EXPECT_TRUE(IsSky(Centre()));
    cube.GetComponent<cw::MeshRenderer>()->SetEnabled(true);
    cube.SetActive(false);
    Draw();
    EXPECT_TRUE(IsSky(Centre()));
    cube.SetActive(true);
    Draw();
    EXPECT_GT(Centre().r, 150);
}

TEST_F(GlRendererTest, ACubeAboveTheGroundCastsABlobShadowOnIt) {
    // Seen from above at 45 degrees, a cube floating over the ground shows above the spot
    // its shadow falls on, at the centre of the view.
    Camera({0.0f, 10.0f, -10.0f}, {45.0f, 0.0f, 0.0f});
    Mesh("platform", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f}, {0.9f, 0.9f, 0.9f, 1.0f});
    Draw();
    const Rgb bare = Centre();
    const Rgb bareSide = Pixel(8, kSize / 2);
    Mesh("cube_rank_0", {0.0f, 3.0f, 0.0f}, Vec3{1.8f}, {1.0f, 0.0f, 0.0f, 1.0f});
    Draw();
    const Rgb shaded = Centre();
    EXPECT_LT(shaded.g + 20, bare.g) << "no shadow under the cube";
    EXPECT_LT(shaded.r + 20, bare.r);
    // Far from the cube the ground keeps its colour.
    EXPECT_NEAR(Pixel(8, kSize / 2).g, bareSide.g, 1);
}

TEST_F(GlRendererTest, FarThingsFadeIntoTheHorizonColour) {
    const cw::gl::SceneLook look;
    Camera(Vec3{0.0f});
    cw::Node& cube = Mesh("cube_rank_0", {0.0f, 0.0f, 8.0f}, Vec3{4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    Draw();
    const Rgb near = Centre();
    cube.SetPosition({0.0f, 0.0f, 330.0f});
    cube.SetLocalScale(Vec3{60.0f});
    Draw();
    const Rgb far = Centre();
    EXPECT_GT(near.r - near.g, 120);
    EXPECT_NEAR(far.g, look.skyHorizon.y * 255.0f, 12.0f);
    EXPECT_NEAR(far.b, look.skyHorizon.z * 255.0f, 12.0f);
}

TEST_F(GlRendererTest, TextLabelsDrawInTheirColourReadableFromTheSideTheyFace) {
    Camera({0.0f, 0.0f, -4.0f});
    cw::Node& node = world.CreateNode("label");
    // Turned so that its forward axis points at the camera (-z).
    node.SetEulerAngles({0.0f, 180.0f, 0.0f});
    node.AddComponent<cw::TextLabel>("L", 2.0f, Vec4{0.0f, 1.0f, 0.0f, 1.0f});
    Draw();
    // Green pixels in the left and the right half of the label's box: an L reads with its
    // upright stroke on the left.
    int left = 0;
    int right = 0;
    for (int y = kSize / 2 - 30; y < kSize / 2 + 30; ++y) {
        for (int x = kSize / 2 - 30; x < kSize / 2 + 30; ++x) {
            const Rgb p = Pixel(x, y);
            if (p.g > 200 && p.r < 100 && p.b < 100) {
                (x < kSize / 2 ? left : right) += 1;
            }
        }
    }
    EXPECT_GT(left + right, 100);
    EXPECT_GT(left, right);
}

TEST(GlShaderSourceTest, EsVariantSwapsOnlyTheHeaderLines) {
    namespace s = cw::gl::shaders;
    for (std::string_view body : {s::kMeshVertex, s::kMeshFragment, s::kSkyVertex, s::kSkyFragment,
                                  s::kShadowVertex, s::kShadowFragment, s::kTextVertex,
                                  s::kTextFragment, s::kParticleVertex, s::kParticleFragment}) {
        const std::string es = cw::gl::FinalShaderSource(body, cw::gl::GlslDialect::Es300);
        const std::string desktop =
            cw::gl::FinalShaderSource(body, cw::gl::GlslDialect::Desktop330);
        EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
        EXPECT_NE(es.find("\nprecision highp float;\n"), std::string::npos);
        EXPECT_EQ(desktop.rfind("#version 330 core\n", 0), 0u);
        EXPECT_EQ(desktop.find("precision"), std::string::npos);
        // The body follows the header unchanged, and has no version line of its own.
        EXPECT_EQ(es.substr(es.size() - body.size()), body);
        EXPECT_EQ(desktop.substr(desktop.size() - body.size()), body);
        EXPECT_EQ(std::string(body).find("#version"), std::string::npos);
    }
}

// Every program in both dialects: GLSL ES 3.00 compiles where the context can (Mesa's
// contexts take ES 3.00 sources through their ES 3 compatibility), as a phone build needs.
TEST_F(GlRendererTest, EveryShaderCompilesInBothDialectsAndABrokenOneNamesItsProgram) {
    namespace s = cw::gl::shaders;
    struct Pair {
        const char* name;
        std::string_view vertex;
        std::string_view fragment;
    };
    for (const Pair& p : {Pair{"mesh", s::kMeshVertex, s::kMeshFragment},
                          Pair{"sky", s::kSkyVertex, s::kSkyFragment},
                          Pair{"shadow", s::kShadowVertex, s::kShadowFragment},
                          Pair{"text", s::kTextVertex, s::kTextFragment},
                          Pair{"particles", s::kParticleVertex, s::kParticleFragment}}) {
        for (const auto dialect : {cw::gl::GlslDialect::Desktop330, cw::gl::GlslDialect::Es300}) {
            cw::gl::GlProgram program;
            const auto error = program.Build(p.name, p.vertex, p.fragment, dialect);
            EXPECT_FALSE(error.has_value()) << *error;
            EXPECT_NE(program.Id(), 0u);
        }
    }
    cw::gl::GlProgram broken;
    const auto error = broken.Build("broken", s::kMeshVertex, "void main() { oops; }");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("\"broken\""), std::string::npos);
    EXPECT_NE(error->find("fragment"), std::string::npos);
}

} // namespace

namespace {

// Every pixel of the frame drawn last, RGBA rows bottom-first.
std::vector<std::uint8_t> Frame() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize * kSize * 4));
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace

// Once the first screen is up, the passes it did not draw (blob shadows, particles) are
// warmed one per frame before the frame is drawn. A still scene with shadows,
// transparent meshes and labels must look the same in every frame: a warm-up step
// leaving a trace in the picture or GL state behind for the frame would show here.
TEST_F(GlRendererTest, TheWarmUpAfterTheFirstScreenLeavesEveryFrameAsItWas) {
    world.RegisterScene(
        {0, "Still", [](cw::Scene& scene) {
             cw::Node& camera = scene.CreateNode("camera");
             camera.SetPosition({0.0f, 10.0f, -10.0f});
             camera.SetEulerAngles({45.0f, 0.0f, 0.0f});
             camera.AddComponent<cw::CameraBrain>();
             const auto mesh = [&scene](const std::string& name, const Vec3& at, const Vec3& scale,
                                        const Vec4& color) {
                 cw::Node& node = scene.CreateNode(name);
                 node.SetPosition(at);
                 node.SetLocalScale(scale);
                 node.AddComponent<cw::MeshSlot>(std::make_shared<const cw::Mesh>(name));
                 auto material = std::make_shared<cw::Material>(name);
                 material->SetColor(color);
                 node.AddComponent<cw::MeshRenderer>(material);
             };
             mesh("platform", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f}, {0.9f, 0.9f, 0.9f, 1.0f});
             mesh("cube_rank_0", {0.0f, 3.0f, 0.0f}, Vec3{1.8f}, {1.0f, 0.0f, 0.0f, 1.0f});
             mesh("cube_rank_0", {2.5f, 1.0f, 0.0f}, Vec3{1.5f}, {0.0f, 0.0f, 1.0f, 0.5f});
             cw::Node& label = scene.CreateNode("label");
             label.SetPosition({-2.5f, 1.5f, 0.0f});
             label.SetEulerAngles({0.0f, 180.0f, 0.0f});
             label.AddComponent<cw::TextLabel>("8", 1.5f, Vec4{0.0f, 1.0f, 0.0f, 1.0f});
         }});
    ASSERT_TRUE(world.LoadSceneAsync(0));
    while (world.ActiveScene() == nullptr || world.IsSceneLoadPending()) {
        world.Frame(world.GetTime().TargetFrameTicks());
    }
    Draw(); // the first screen: no step has run yet
    const std::vector<std::uint8_t> first = Frame();
    const int drawCalls = renderer->DrawCalls();
    for (int frame = 2; frame <= 8; ++frame) {
        Draw();
        EXPECT_EQ(renderer->DrawCalls(), drawCalls) << "frame " << frame;
        EXPECT_TRUE(Frame() == first) << "frame " << frame << " differs from the first";
    }
}
