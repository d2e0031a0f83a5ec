// A placed level as the renderer sees it: every mesh the level templates use has a
// builder of its own, and a frame of the run stays within the draw-call budget.
#include "level/LevelFixture.h"

#include "platform/camera/CameraBrain.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/MeshLibrary.h"
#include "platform/services/Log.h"
#include "scenes/art/GameArt.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Every mesh name shown by the nodes of the world's scenes.
std::set<std::string> MeshNames(cw::World& world) {
    // A set, so a mesh shared by many nodes counts once and the size is the number of distinct
    // shapes.
    std::set<std::string> names;
    auto add = [&names](cw::Node& node) {
        // Nodes without a slot, or whose slot holds no mesh yet, are passed over.
        if (const auto* slot = node.GetComponent<cw::MeshSlot>(); slot && slot->GetMesh()) {
            names.insert(slot->GetMesh()->Name());
        }
    };
    world.PersistentScene().ForEachNode(add);
    // There may be no active scene; the persistent scene's names are then the whole result.
    if (world.ActiveScene()) {
        world.ActiveScene()->ForEachNode(add);
    }
    return names;
}

struct LevelDrawTest : testing::Test {
    leveltest::LevelWorld level{11};
    void SetUp() override {
        level.Place(3, leveltest::Record(700, 5, 6, 3.0f, true, false));
        level.world.Frame(leveltest::kFrame);
    }
};

TEST_F(LevelDrawTest, EveryMeshOfALevelHasABuilder) {
    const std::set<std::string> names = MeshNames(level.world);
    // The platform, gates, obstacles, level end and cubes.
    EXPECT_GT(names.size(), 20u);
    const auto& known = cubeway::scenes::art::GameArt()->meshes.Names();
    // EXPECT rather than ASSERT, so one run lists every name without a builder.
    for (const std::string& name : names) {
        EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
    }
}

TEST_F(LevelDrawTest, AFrameOfTheRunCostsAtMostSixtyDrawCalls) {
    // SDL picks its video driver inside SDL_Init, so the hint has to come first; a driver named in
    // the environment wins.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window =
        SDL_CreateWindow("level", 0, 0, 108, 192, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // GTEST_SKIP returns from the test, so the window has to be destroyed before it.
    if (context == nullptr) {
        SDL_DestroyWindow(window);
        GTEST_SKIP() << "no GL 3.3 core context: " << SDL_GetError();
    }
    {
        // Declared before the renderer to capture from Initialize onwards. The enclosing block
        // destroys the renderer while its GL context still exists.
        cw::LogCapture log;
        auto renderer = cw::MakeGlRenderer(cubeway::scenes::art::GameArt());
        const auto error = renderer->Initialize();
        ASSERT_FALSE(error.has_value()) << *error;
        // The run camera's framing: behind and above the start, looking down the run.
        cw::Node& camera = level.world.CreateNode("camera");
        camera.AddComponent<cw::CameraBrain>();
        const cw::Vec3 start = cubeway::scenes::templates::LevelLayout::kReference;
        for (float z : {0.0f, 120.0f, 300.0f, 640.0f}) {
            // At z = 120 the camera sits 104 along the run and 14 up; pitched 28 degrees, its
            // centre ray drops 14 in about 26, meeting the start's height near 130.
            camera.SetPosition(start + cw::Vec3{0.0f, 14.0f, z - 16.0f});
            camera.SetEulerAngles({28.0f, 0.0f, 0.0f});
            renderer->Render(level.world, 108, 192);
            EXPECT_LE(renderer->DrawCalls(), 60) << "at z " << z;
            // The lower bound keeps a nearly empty picture from passing the budget.
            EXPECT_GT(renderer->DrawCalls(), 3) << "at z " << z;
        }
        // An unregistered mesh is still drawn, as a box, so the draw counts alone would not reveal
        // it.
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "no mesh builder"), 0);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

} // namespace
