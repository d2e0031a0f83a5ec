// Particle effects: the CPU simulation (lifetimes, gravity, air drag, seeds) and what the
// renderer draws of it in a real GL context, read back pixel by pixel; plus the avatar's
// pose showing in the drawn frame.
#include "platform/render/gl/ParticleRenderer.h"

#include "GlTestContext.h"
#include "platform/animation/Animator.h"
#include "platform/camera/CameraBrain.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/SceneLook.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "scenes/art/GameArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using cw::Vec3;
using cw::gl::ParticleEffect;
using cw::gl::ParticleKind;

// The game's particle looks.
const ParticleKind& KindNamed(std::string_view kind, bool* known = nullptr) {
    // Passes the reference on uncopied, so the fallback test below can compare addresses. An
    // unknown name still gives a usable kind, the one for sparks.
    return cubeway::scenes::art::GameArt()->particles.Named(kind, known);
}
using rendertest::kViewSize;

// Advances the effect in fixed steps with the position argument held at the origin. The small
// margin in the loop condition stops a rounding shortfall in t from adding one more step: 0.5 s at
// 0.01 takes 50 steps, even if t has summed to slightly under 0.5 by then.
void Simulate(ParticleEffect& effect, float seconds, bool emitting, float step = 1.0f / 60.0f) {
    for (float t = 0.0f; t < seconds - 1e-6f; t += step) {
        effect.Step(step, emitting, Vec3{0.0f});
    }
}

float MeanHeight(const ParticleEffect& effect) {
    float sum = 0.0f;
    for (const auto& p : effect.Particles()) {
        sum += p.position.y;
    }
    // No particles gives 0 instead of a division by zero, so a caller that compares heights must
    // also make sure that some are left.
    return effect.Particles().empty() ? 0.0f : sum / static_cast<float>(effect.Particles().size());
}

TEST(ParticleEffectTest, ABallisticParticleFollowsGravityAndDiesAtTheEndOfItsLife) {
    ParticleKind kind;
    kind.burst = 1;
    // Equal ends of a range leave the random draw no choice, and zero side speed and spawn radius
    // remove the sideways part, so the flight can be worked out by hand.
    kind.upSpeed = {5.0f, 5.0f};
    kind.sideSpeed = 0.0f;
    kind.spawnRadius = 0.0f;
    kind.gravity = -10.0f;
    kind.drag = 0.0f;
    kind.life = {0.8f, 0.8f};
    ParticleEffect effect(kind, 1);
    effect.Burst(Vec3{0.0f});
    ASSERT_EQ(effect.Particles().size(), 1u);
    Simulate(effect, 0.5f, false, 0.01f);
    ASSERT_EQ(effect.Particles().size(), 1u);
    const auto& p = effect.Particles()[0];
    // At the top of the throw: 5 t - 5 t^2 at t = 0.5, give or take the step.
    EXPECT_NEAR(p.velocity.y, 0.0f, 1e-3f);
    // Stepping at 0.01 shifts the height by about 10 * 0.01 * 0.5 / 2 = 0.025 if velocity and
    // position are advanced in turn, hence a wider tolerance than for the velocity.
    EXPECT_NEAR(p.position.y, 1.25f, 0.05f);
    EXPECT_NEAR(p.position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.age, 0.5f, 1e-3f);
    // The age reaches about 0.79, just short of the 0.8 life. The next 0.02 takes it to 0.81, and
    // the particle must then have left the list.
    Simulate(effect, 0.29f, false, 0.01f);
    EXPECT_EQ(effect.Particles().size(), 1u);
    Simulate(effect, 0.02f, false, 0.01f);
    EXPECT_TRUE(effect.Particles().empty());
}

TEST(ParticleEffectTest, AirDragLowersTheThrow) {
    ParticleKind kind;
    kind.burst = 1;
    kind.upSpeed = {8.0f, 8.0f};
    kind.sideSpeed = 0.0f;
    kind.gravity = -9.0f;
    kind.life = {5.0f, 5.0f};
    // Gives the greatest height in 120 steps, or 2 s, well inside the 5 s life, so index 0 stays
    // valid. The captured kind is changed before the effect is made from it, and the fixed seed
    // keeps any other draws alike between calls.
    const auto peak = [&kind](float drag) {
        kind.drag = drag;
        ParticleEffect effect(kind, 1);
        effect.Burst(Vec3{0.0f});
        float top = 0.0f;
        for (int i = 0; i < 120; ++i) {
            effect.Step(1.0f / 60.0f, false, Vec3{0.0f});
            top = std::max(top, effect.Particles()[0].position.y);
        }
        return top;
    };
    // Without drag the peak is v^2 / (2 g) = 64 / 18, about 3.56, reached after 8 / 9 s. Drag must
    // cost more than a quarter of that.
    EXPECT_NEAR(peak(0.0f), 64.0f / 18.0f, 0.1f);
    EXPECT_LT(peak(1.4f), peak(0.0f) * 0.75f);
}

TEST(ParticleEffectTest, SparksFlowWhilePlayingAndAreAllGoneALifetimeAfterTheyStop) {
    const ParticleKind& sparks = KindNamed("sparks");
    ParticleEffect effect(sparks, 7);
    Simulate(effect, 1.0f, true);
    // The flow settles at the rate times the mean life.
    const float meanLife = (sparks.life.x + sparks.life.y) * 0.5f;
    const auto expected = sparks.rate * meanLife;
    EXPECT_GT(static_cast<float>(effect.Particles().size()), expected * 0.7f);
    EXPECT_LT(static_cast<float>(effect.Particles().size()), expected * 1.3f);
    for (const auto& p : effect.Particles()) {
        EXPECT_LT(p.age, p.life);
        EXPECT_GE(p.life, sparks.life.x);
        EXPECT_LE(p.life, sparks.life.y);
    }
    // The particles born last are almost new when emission stops, so some with a long life should
    // remain 0.05 s before the longest life has passed. The next 0.1 s goes 0.05 s beyond it, when
    // not even the youngest can be left.
    Simulate(effect, sparks.life.y - 0.05f, false);
    EXPECT_FALSE(effect.Particles().empty());
    Simulate(effect, 0.1f, false);
    EXPECT_TRUE(effect.Particles().empty());
    // A burst-only kind emits nothing while merely playing.
    ParticleEffect confetti(KindNamed("confetti"), 7);
    Simulate(confetti, 0.5f, true);
    EXPECT_TRUE(confetti.Particles().empty());
}

TEST(ParticleEffectTest, ConfettiRisesThenFallsSpinningAndEndsWithinItsLife) {
    const ParticleKind& kind = KindNamed("confetti");
    ParticleEffect effect(kind, 3);
    effect.Burst(Vec3{0.0f, 10.0f, 0.0f});
    ASSERT_EQ(static_cast<int>(effect.Particles().size()), kind.burst);
    std::vector<float> angles;
    for (const auto& p : effect.Particles()) {
        angles.push_back(p.angle);
    }
    Simulate(effect, 0.3f, false);
    const float rising = MeanHeight(effect);
    EXPECT_GT(rising, 11.0f);
    Simulate(effect, 1.5f, false);
    const float later = MeanHeight(effect);
    EXPECT_LT(later, rising);
    int falling = 0, turned = 0;
    for (std::size_t i = 0; i < effect.Particles().size(); ++i) {
        falling += effect.Particles()[i].velocity.y < 0.0f ? 1 : 0;
    }
    // Pairs each piece with its starting angle by index. After 1.8 s some may have died, so the
    // index is bounded by both lists.
    for (std::size_t i = 0; i < angles.size() && i < effect.Particles().size(); ++i) {
        turned += std::abs(effect.Particles()[i].angle - angles[i]) > 0.1f ? 1 : 0;
    }
    EXPECT_EQ(falling, static_cast<int>(effect.Particles().size()));
    // This also guards the checks above: an emptied effect has a mean height of 0 and no piece
    // that fails to fall, so it would pass them, but it has turned nothing and fails here.
    EXPECT_GT(turned, kind.burst / 2);
    Simulate(effect, kind.life.y, false);
    EXPECT_TRUE(effect.Particles().empty());
}

TEST(ParticleEffectTest, TheSeedAloneDecidesTheParticles) {
    // Builds a fresh effect per call, so equal results for one seed show that nothing is carried
    // over from an earlier run.
    const auto positions = [](std::uint32_t seed) {
        ParticleEffect effect(KindNamed("confetti"), seed);
        effect.Burst(Vec3{0.0f});
        Simulate(effect, 0.5f, false);
        std::vector<Vec3> out;
        for (const auto& p : effect.Particles()) {
            out.push_back(p.position);
        }
        return out;
    };
    EXPECT_EQ(positions(11), positions(11));
    EXPECT_NE(positions(11), positions(12));
    using cw::gl::ParticleSeed;
    const Vec3 here{1.0f, 0.0f, 40.0f};
    EXPECT_EQ(ParticleSeed("particle", "sparks", here), ParticleSeed("particle", "sparks", here));
    EXPECT_NE(ParticleSeed("particle", "sparks", here), ParticleSeed("particle", "glow", here));
    // Both pairs join to "abc", so the seed must depend on where the first name ends and not just
    // on the letters in a row.
    EXPECT_NE(ParticleSeed("a", "bc", here), ParticleSeed("ab", "c", here));
    // Two spikes of one template further down the road spark differently.
    EXPECT_NE(ParticleSeed("particle", "sparks", here),
              ParticleSeed("particle", "sparks", Vec3{1.0f, 0.0f, 52.5f}));
}

TEST(ParticleEffectTest, KindsOfTheLevelAreKnownAndOthersLookLikeSparks) {
    for (const char* name : {"confetti", "sparks", "glow"}) {
        // Starts at the opposite of the expected answer, so the check fails if the lookup leaves
        // the flag alone. The smoke case below starts at true for the same reason.
        bool known = false;
        KindNamed(name, &known);
        EXPECT_TRUE(known) << name;
    }
    bool known = true;
    EXPECT_EQ(&KindNamed("smoke", &known), &KindNamed("sparks"));
    EXPECT_FALSE(known);
}

// ---- drawn ------------------------------------------------------------------------------

constexpr cw::Ticks kFrame = cw::SecondsToTicks(1.0 / 30.0);

// Gives each test its own world and renderer on one shared GL context. A test builds nodes with
// Camera and System, starts effects with Play, runs Frames, then reads the framebuffer back and
// counts the pixels that differ from the sky. Without a context the tests are skipped, not failed.
class ParticleDrawTest : public testing::Test {
protected:
    void SetUp() override {
        auto& gl = rendertest::GlTestContext::Shared();
        if (gl.context == nullptr) {
            GTEST_SKIP() << "no GL 3.3 core context: " << gl.error;
        }
        SDL_GL_MakeCurrent(gl.window, gl.context);
        renderer = cw::MakeGlRenderer(cubeway::scenes::art::GameArt());
        const auto error = renderer->Initialize();
        // The streamed text is evaluated only on failure, so an empty optional is not dereferenced
        // when Initialize succeeds.
        ASSERT_FALSE(error.has_value()) << *error;
    }

    static void Camera(cw::World& world, const Vec3& position) {
        cw::Node& node = world.CreateNode("camera");
        node.SetPosition(position);
        node.AddComponent<cw::CameraBrain>();
    }

    cw::ParticleSystem& System(const std::string& name, const std::string& kind,
                               const Vec3& position) {
        cw::Node& node = world.CreateNode(name);
        node.SetPosition(position);
        return node.AddComponent<cw::ParticleSystem>(kind);
    }

    // Frames of the world, each drawn as the windowed loop does.
    void Frames(cw::World& w, float seconds) {
        // Rounds the time up to whole frames: 0.17 s gives six, since 5 / 30 = 0.167 is still
        // below it, and the world advances by 0.2 s.
        for (float t = 0.0f; t < seconds; t += 1.0f / 30.0f) {
            w.Frame(kFrame);
            renderer->Render(w, kViewSize, kViewSize);
        }
        glFinish();
    }

    // Tests each channel against the range spanned by the look's three sky colours, widened by 3
    // levels. A drawn pixel whose channels all happen to fall in those ranges counts as sky too,
    // so NonSky can come out lower than what was drawn, for instance where a particle is faint.
    static bool IsSky(const std::uint8_t* p) {
        const cw::gl::SceneLook look;
        for (int c = 0; c < 3; ++c) {
            const float lo =
                std::min({look.skyZenith[c], look.skyHorizon[c], look.skyBelow[c]}) * 255.0f - 3.0f;
            const float hi =
                std::max({look.skyZenith[c], look.skyHorizon[c], look.skyBelow[c]}) * 255.0f + 3.0f;
            if (static_cast<float>(p[c]) < lo || static_cast<float>(p[c]) > hi) {
                return false;
            }
        }
        return true;
    }

    // Pixels that are not sky in the box of columns [x0, x1) and rows [y0, y1) (rows from
    // the bottom).
    static int NonSky(const std::vector<std::uint8_t>& frame, int x0, int x1, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                count += IsSky(&frame[static_cast<std::size_t>((y * kViewSize + x) * 4)]) ? 0 : 1;
            }
        }
        return count;
    }

    // The world is built on this generator, so it has to be declared first: members are
    // initialised in order of declaration and destroyed in reverse.
    cw::Random random{9};
    cw::World world{random};
    std::unique_ptr<cw::FrameRenderer> renderer;
};

TEST_F(ParticleDrawTest, PlayedConfettiShowsAboveItsNodeAMomentLaterAndIsGoneWhenFinished) {
    // Looking along +z from 20 in front and 5 above the system: its node is on the
    // screen's centre column at about row 36 from the bottom.
    Camera(world, {0.0f, 5.0f, -20.0f});
    cw::ParticleSystem& confetti = System("confetti", "confetti", Vec3{0.0f});
    Frames(world, 0.2f);
    EXPECT_EQ(NonSky(rendertest::ReadFrame(), 0, kViewSize, 0, kViewSize), 0);

    confetti.Play();
    Frames(world, 0.6f);
    const auto frame = rendertest::ReadFrame();
    // Rows 30 to 43, around the node's own row, are in neither count, so pieces still near the
    // start favour neither side.
    const int above = NonSky(frame, 0, kViewSize, 44, kViewSize);
    const int below = NonSky(frame, 0, kViewSize, 0, 30);
    EXPECT_GT(above, 40);
    EXPECT_GT(above, below * 3);
    // Spread about the node's column, more on its side of the screen than at the edges.
    EXPECT_GT(NonSky(frame, 40, 88, 44, kViewSize), NonSky(frame, 0, 20, 44, kViewSize));
    // Several colours of the palette show.
    int reddish = 0, greenish = 0;
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        if (IsSky(&frame[i])) {
            continue;
        }
        reddish += frame[i] > frame[i + 1] + 60 && frame[i] > frame[i + 2] + 60 ? 1 : 0;
        greenish += frame[i + 1] > frame[i] + 40 && frame[i + 1] > frame[i + 2] + 40 ? 1 : 0;
    }
    EXPECT_GT(reddish, 0);
    EXPECT_GT(greenish, 0);

    Frames(world, 3.0f);
    EXPECT_EQ(NonSky(rendertest::ReadFrame(), 0, kViewSize, 0, kViewSize), 0);
}

TEST_F(ParticleDrawTest, ASystemMadeAfterTheFirstFramesIsFoundAndDrawn) {
    // The drawer's list of systems follows the world's structure: made from the scene
    // collector's walk, it must pick up a system created between frames.
    Camera(world, {0.0f, 2.0f, -16.0f});
    Frames(world, 0.2f);
    System("late", "confetti", Vec3{0.0f}).Play();
    Frames(world, 0.5f);
    EXPECT_GT(NonSky(rendertest::ReadFrame(), 0, kViewSize, 0, kViewSize), 40);
    // One call for the sky and one for the particles. The count is for the last frame rendered,
    // not a sum over the frames.
    EXPECT_EQ(renderer->DrawCalls(), 2);
}

TEST_F(ParticleDrawTest, AllParticlesOfAllSystemsAreOneDrawCall) {
    Camera(world, {0.0f, 2.0f, -16.0f});
    // The spike's sparks, the level end's confetti and glow, side by side.
    System("spark", "sparks", {-5.0f, 0.0f, 0.0f}).Play();
    System("confetti", "confetti", {0.0f, 0.0f, 0.0f}).Play();
    System("glow", "glow", {5.0f, 1.0f, 0.0f}).Play();
    Frames(world, 0.5f);
    // The sky and the particles.
    EXPECT_EQ(renderer->DrawCalls(), 2);
    const auto frame = rendertest::ReadFrame();
    const int third = kViewSize / 3;
    EXPECT_GT(NonSky(frame, 0, third, 0, kViewSize), 0);
    EXPECT_GT(NonSky(frame, third, 2 * third, 0, kViewSize), 0);
    EXPECT_GT(NonSky(frame, 2 * third, kViewSize, 0, kViewSize), 0);
}

TEST_F(ParticleDrawTest, AnUnknownKindWarnsOnceNamingTheNodeAndDrawsSparks) {
    cw::LogCapture log;
    Camera(world, {0.0f, 2.0f, -10.0f});
    System("smoker", "smoke", Vec3{0.0f}).Play();
    Frames(world, 0.3f);
    // Several frames are drawn with the unknown kind, yet the warning must appear once and not per
    // frame.
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "\"smoker\": unknown kind \"smoke\""), 1);
    EXPECT_GT(NonSky(rendertest::ReadFrame(), 0, kViewSize, 0, kViewSize), 0);
}

TEST_F(ParticleDrawTest, TheParticleShadersCompileForBothDialects) {
    namespace s = cw::gl::shaders;
    cw::gl::GlProgram desktop;
    // The same sources are built with the default dialect here and as GLSL ES 3.00 below, so a
    // change to either shader has to keep to what both accept.
    const auto error = desktop.Build("particles", s::kParticleVertex, s::kParticleFragment);
    EXPECT_FALSE(error.has_value()) << *error;
    cw::gl::GlProgram es;
    const auto esError =
        es.Build("particles", s::kParticleVertex, s::kParticleFragment, cw::gl::GlslDialect::Es300);
    EXPECT_FALSE(esError.has_value()) << *esError;
}

// ---- the avatar in the frame --------------------------------------------------------

// A world with a camera and an avatar built as the game builds it, in one state.
struct AvatarScene {
    cw::Random random{4};
    cw::World world{random};

    // The state has to be one of the two added below, as its name doubles as the flag that selects
    // it.
    explicit AvatarScene(const std::string& state) {
        cw::Node& camera = world.CreateNode("camera");
        camera.SetPosition({0.0f, 1.8f, -7.0f});
        camera.AddComponent<cw::CameraBrain>();
        cw::Node& avatar = world.CreateNode("avatar");
        auto& animator = avatar.AddComponent<cw::Animator>();
        animator.AddState("Run", 0.7f, true);
        animator.AddState("Dance", 1.6f, true);
        animator.SetBool(state, true);
        cw::Node& body = avatar.CreateChild("body");
        body.SetLocalPosition({0.0f, 1.8f, 0.0f});
        body.AddComponent<cw::MeshSlot>(std::make_shared<const cw::Mesh>("avatar"));
        auto material = std::make_shared<cw::Material>("avatar");
        material->SetColor({0.18f, 0.45f, 0.95f, 1.0f});
        body.AddComponent<cw::MeshRenderer>(material);
    }
};

TEST_F(ParticleDrawTest, TheAvatarsPoseShowsInTheFrame) {
    AvatarScene running("Run");
    AvatarScene dancing("Dance");
    // The same moment of both: a quarter of a stride into the run. Each world gets its
    // own renderer, as a renderer follows one world.
    Frames(running.world, 0.17f);
    const auto run = rendertest::ReadFrame();
    // Taken now because the count belongs to the renderer, which is replaced next.
    const int runCalls = renderer->DrawCalls();
    renderer = cw::MakeGlRenderer(cubeway::scenes::art::GameArt());
    ASSERT_FALSE(renderer->Initialize().has_value());
    Frames(dancing.world, 0.17f);
    const auto dance = rendertest::ReadFrame();
    EXPECT_GT(NonSky(run, 0, kViewSize, 0, kViewSize), 500);
    EXPECT_GT(NonSky(dance, 0, kViewSize, 0, kViewSize), 500);
    int differing = 0;
    for (std::size_t i = 0; i < run.size(); i += 4) {
        // The bytes are promoted to int before the subtraction, so a negative difference does not
        // wrap. The channel that differs most decides, and 30 levels or less is ignored.
        const int d = std::max({std::abs(run[i] - dance[i]), std::abs(run[i + 1] - dance[i + 1]),
                                std::abs(run[i + 2] - dance[i + 2])});
        differing += d > 30 ? 1 : 0;
    }
    EXPECT_GT(differing, 150);
    // The sky, then the parts in two draws: the limbs share one (no ground, no shadow).
    EXPECT_EQ(runCalls, 3);
    EXPECT_EQ(renderer->DrawCalls(), 3);
}

} // namespace
