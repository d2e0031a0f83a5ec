// The calculator: deposited values add up on its label and in the game manager's point;
// cubes passing through the arch light its particle effect; the avatar leaving the arch
// turns the label to "DEPOSIT".
#include "LevelEndFixture.h"

#include "levelend/Player.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Log.h"
#include "stack/StackObject.h"

namespace levelendtest {
namespace {

using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::StackObject;

constexpr cw::Ticks kContactFrame = cw::kTicksPerSecond / 30;

struct CalculatorTest : LevelEndTest {
    cw::TextLabel& label = *calculator.totalLabel;
    cw::ParticleSystem& particle = *calculator.particle;

    // A display cube away from the level end.
    cw::Node& Cube(const char* name) {
        cw::Node& node = world.CreateNode(name);
        node.SetLayer(cubeway::layers::kPicked);
        node.SetPosition({0.0f, 2.7f, -200.0f});
        node.AddComponent<StackObject>();
        node.AddComponent<cw::BoxCollider>(cw::Vec3{1.8f});
        return node;
    }
    cw::Node& Avatar() {
        cw::Node& node = world.CreateNode("avatar");
        node.SetLayer(cubeway::layers::kAvatar);
        node.SetPosition({0.0f, 0.0f, -200.0f});
        node.AddComponent<Player>();
        node.AddComponent<cw::BoxCollider>(cw::Vec3{1.0f, 2.0f, 1.0f}, cw::Vec3{0.0f, 1.0f, 0.0f});
        return node;
    }
    // Moves a node into or out of the arch and runs a frame of 1/30 s, which holds two
    // physics steps (a frame of 0.01 s may hold none).
    void Into(cw::Node& node) {
        node.SetPosition(InsideArch());
        world.Frame(kContactFrame);
    }
    void Away(cw::Node& node) {
        node.SetPosition({0.0f, 2.7f, -200.0f});
        world.Frame(kContactFrame);
    }
};

TEST_F(CalculatorTest, DepositsAddTheirValuesToTheLabelAndTheGameManagersPoint) {
    manager.SetPoint(99); // left over from anything before the level
    world.Frame(kStep);
    EXPECT_EQ(calculator.Total(), 0);
    EXPECT_EQ(manager.Point(), 0);

    cw::LogCapture log;
    for (ObjHierarcy rank : {ObjHierarcy::OBJ_0, ObjHierarcy::OBJ_2, ObjHierarcy::OBJ_5}) {
        EventManager::CalculateDeposit(rank);
    }
    EXPECT_EQ(calculator.Total(), 74);
    EXPECT_EQ(manager.Point(), 74);
    EXPECT_EQ(label.Text(), "74");
    EXPECT_EQ(log.Count(cw::LogLevel::Info, "calc_dep"), 3);
}

TEST_F(CalculatorTest, TheParticleShowsWhileCubesPassAndHidesWhenAnyLeaves) {
    cw::Node& first = Cube("first");
    cw::Node& second = Cube("second");
    world.Frame(kStep);
    EXPECT_FALSE(particle.GetNode().ActiveSelf());

    Into(first);
    EXPECT_TRUE(particle.GetNode().ActiveSelf());
    EXPECT_TRUE(particle.IsPlaying());
    Into(second);
    EXPECT_EQ(particle.PlayCount(), 2);

    Away(first);
    EXPECT_FALSE(particle.GetNode().ActiveSelf());
    EXPECT_FALSE(particle.IsPlaying());
}

TEST_F(CalculatorTest, TheAvatarLeavingTheArchShowsDepositAndTheTotalStays) {
    cw::Node& avatar = Avatar();
    world.Frame(kStep);
    EventManager::CalculateDeposit(ObjHierarcy::OBJ_3);

    Into(avatar);
    EXPECT_EQ(label.Text(), "16");
    EXPECT_FALSE(particle.GetNode().ActiveSelf()); // the avatar is no cube
    Away(avatar);
    EXPECT_EQ(label.Text(), "DEPOSIT");
    EXPECT_EQ(calculator.Total(), 16);
    EXPECT_EQ(manager.Point(), 16);
}

TEST_F(CalculatorTest, ConfettiShowsAndPlaysWhileTheLevelEndGlowHides) {
    world.Frame(kStep);
    cw::ParticleSystem& confetti = *calculator.levelEndConfetti;
    cw::ParticleSystem& glow = *calculator.levelEndParticle;
    ASSERT_FALSE(confetti.GetNode().ActiveSelf());
    ASSERT_TRUE(glow.IsPlaying());

    calculator.ProcessConfetti();
    EXPECT_TRUE(confetti.IsPlaying());
    EXPECT_FALSE(glow.GetNode().ActiveSelf());
}

TEST_F(CalculatorTest, HandlersLeaveTheEventsWithTheLevelEnd) {
    world.Frame(kStep);
    levelEnd.SetActive(false);
    EXPECT_EQ(EventManager::onDepositCalculation.CountOf(&calculator), 0u);
    EXPECT_EQ(EventManager::onLevelEnded.CountOf(&calculator), 0u);
    EXPECT_EQ(EventManager::onLevelEnded.CountOf(&stairs), 0u);
    EXPECT_EQ(EventManager::onUserMaterialsLoad.CountOf(&stairs), 0u);
    EventManager::CalculateDeposit(ObjHierarcy::OBJ_4);
    EXPECT_EQ(calculator.Total(), 0);
}

} // namespace
} // namespace levelendtest
