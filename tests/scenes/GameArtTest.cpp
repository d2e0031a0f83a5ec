// The game's own art is complete: its registrations add up, every state of the avatar's
// animation controller has a pose, and whole levels played by the computer player (all
// twenty records of the level table) ask for no mesh, pose or particle look that the
// game did not register, which would stop the run with exit status 2.
#include "scenes/art/GameArt.h"

#include "movement/PlayerAnimationController.h"
#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "scenes/GameScenes.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using testing::IsEmpty;

TEST(GameArt, TheRegistrationsAddUpAndEveryAnimationStateHasAPose) {
    const cw::ArtRegistry& art = *cubeway::scenes::art::GameArt();
    EXPECT_THAT(art.Problems(), IsEmpty());
    for (int i = 0; i < static_cast<int>(E_PLAYER_ANIM_STATE::Length); ++i) {
        const auto state = static_cast<E_PLAYER_ANIM_STATE>(i);
        EXPECT_TRUE(art.poses.Has(AnimationStateName(state))) << AnimationStateName(state);
    }
    // The controller's scene data names the same parameters.
    PlayerAnimationController controller;
    EXPECT_EQ(controller.AnimationStates,
              std::vector<std::string>(kAnimationStateNames.begin(), kAnimationStateNames.end()));
    // The kinds the level's templates emit, and the look drawn for an unknown one.
    for (const char* kind : {"confetti", "sparks", "glow"}) {
        EXPECT_TRUE(art.particles.Has(kind)) << kind;
    }
    EXPECT_EQ(art.particles.Fallback(), "sparks");
}

struct PlayedGame {
    cwtest::TempDir dir;
    cw::LogCapture log;
    std::unique_ptr<cw::Application> app;
    int exitCode = -1;

    PlayedGame(std::optional<std::int32_t> levels, std::optional<std::int64_t> frames) {
        cw::AppOptions options;
        options.headless = true;
        options.fast = true;
        options.dataDir = dir.Path();
        options.seed = 13;
        options.analytics = false;
        options.autoplay = levels.has_value();
        options.levels = levels;
        options.frames = frames;
        app = std::make_unique<cw::Application>(options);
        EXPECT_FALSE(app->Initialize(cubeway::scenes::CubewayGame()).has_value());
        exitCode = app->Run();
    }
};

TEST(GameArt, EveryNodeOfTheBootedGameAsksForRegisteredArt) {
    PlayedGame game(std::nullopt, 60);
    ASSERT_EQ(game.exitCode, 0);
    const cw::ArtRegistry& art = *game.app->GetArt();
    cw::World& world = game.app->GetWorld();
    std::set<std::string> meshes;
    std::set<std::string> kinds;
    int figures = 0;
    world.ForEachNode([&](cw::Node& node) {
        if (const auto* slot = node.GetComponent<cw::MeshSlot>(); slot && slot->GetMesh()) {
            meshes.insert(slot->GetMesh()->Name());
            if (slot->GetMesh()->Name() == art.figure.mesh) {
                const auto* animator = node.GetComponentInParent<cw::Animator>();
                ASSERT_NE(animator, nullptr);
                EXPECT_EQ(animator->States().size(), kAnimationStateNames.size());
                EXPECT_THAT(art.MissingPoses(*animator), IsEmpty());
                ++figures;
            }
        }
        for (const auto* system : node.GetComponents<cw::ParticleSystem>()) {
            kinds.insert(system->Kind());
        }
    });
    EXPECT_EQ(figures, 1);
    // The platform, gates, obstacles, level end, cubes, shop and avatar.
    EXPECT_GT(meshes.size(), 20u);
    for (const std::string& mesh : meshes) {
        EXPECT_TRUE(art.meshes.Has(mesh)) << mesh;
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"confetti", "glow", "sparks"}));
}

TEST(GameArt, TwentyPlayedLevelsAskForNothingUnregistered) {
    PlayedGame game(20, std::nullopt);
    EXPECT_EQ(game.exitCode, 0);
    EXPECT_EQ(game.log.CountContaining(cw::LogLevel::Error, "is registered"), 0);
    EXPECT_EQ(game.log.CountContaining(cw::LogLevel::Error, "no pose"), 0);
    EXPECT_EQ(game.app->GetStore().GetInt("level"), 21);
}

} // namespace
