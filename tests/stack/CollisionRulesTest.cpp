// The contact rules of the display cubes and of the avatar: what each tag does, the
// one-cut-per-second arming (and its re-arm across a game-scene load), the gates and the
// level end, through real contacts where the physics path matters.
#include "StackFixture.h"
#include "core/GameManager.h"
#include "defines/Tags.h"
#include "level/HammerHit.h"
#include "movement/PlayerAnimationController.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/store/Store.h"
#include "platform/touch/ConstrainToCollider.h"
#include "platform/touch/DragTranslate.h"
#include "platform/tween/TweenManager.h"
#include "scenes/templates/LayerContacts.h"
#include "scenes/templates/LevelTemplates.h"
#include "stack/PlayerCollision.h"
#include "stack/StackPieceCollision.h"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using cw::LogLevel;
using qv::tarn::globalDefines::StackObject;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Texts = std::vector<std::string>;
namespace tags = cubeway::tags;
namespace layers = cubeway::layers;

// The events the contact rules raise, in the order they were raised.
class EventJournal {
public:
    // One list for all eight events, so a test can check the order between different events and
    // not just how often each was raised.
    Texts raised;
    // Grows together with the "onProgressMoveState" entries: one position for each such event, in
    // the same order.
    std::vector<cw::Vec3> levelEndPositions;

    // The events are static and keep this object's address, so each subscription made here needs
    // its counterpart in the destructor. A handler left behind would be called on a dead journal
    // in a later test.
    EventJournal() {
        EventManager::onObjectStacked.Subscribe(this, &EventJournal::Stacked);
        EventManager::onStackFrontCollision.Subscribe(this, &EventJournal::Front);
        EventManager::onStackCorrupted.Subscribe(this, &EventJournal::Corrupted);
        EventManager::onObjectDeposited.Subscribe(this, &EventJournal::Deposited);
        EventManager::onProgressMoveState.Subscribe(this, &EventJournal::MoveState);
        EventManager::onStackSort.Subscribe(this, &EventJournal::Sort);
        EventManager::onReactBack.Subscribe(this, &EventJournal::ReactBack);
        EventManager::onLevelEndEntrance.Subscribe(this, &EventJournal::Entrance);
    }
    ~EventJournal() {
        EventManager::onObjectStacked.Unsubscribe(this, &EventJournal::Stacked);
        EventManager::onStackFrontCollision.Unsubscribe(this, &EventJournal::Front);
        EventManager::onStackCorrupted.Unsubscribe(this, &EventJournal::Corrupted);
        EventManager::onObjectDeposited.Unsubscribe(this, &EventJournal::Deposited);
        EventManager::onProgressMoveState.Unsubscribe(this, &EventJournal::MoveState);
        EventManager::onStackSort.Unsubscribe(this, &EventJournal::Sort);
        EventManager::onReactBack.Unsubscribe(this, &EventJournal::ReactBack);
        EventManager::onLevelEndEntrance.Unsubscribe(this, &EventJournal::Entrance);
    }
    // A copy would have another address and so would not be subscribed itself, yet its destructor
    // would still try to unsubscribe.
    EventJournal(const EventJournal&) = delete;
    EventJournal& operator=(const EventJournal&) = delete;

private:
    void Stacked(StackObject&) { raised.emplace_back("onObjectStacked"); }
    void Front(StackObject&) { raised.emplace_back("onStackFrontCollision"); }
    void Corrupted(StackObject&) { raised.emplace_back("onStackCorrupted"); }
    void Deposited(StackObject&) { raised.emplace_back("onObjectDeposited"); }
    void MoveState(cw::Vec3 position) {
        raised.emplace_back("onProgressMoveState");
        levelEndPositions.push_back(position);
    }
    void Sort() { raised.emplace_back("onStackSort"); }
    void ReactBack() { raised.emplace_back("onReactBack"); }
    void Entrance() { raised.emplace_back("onLevelEndEntrance"); }
};

// A level piece shaped the way the rules read one: root (collider, HammerHit) > 0 "first",
// 1 "body" (collider), 2 the tagged node "thing" (a loose cube, so "pick" finds a cube).
struct Piece {
    // The references point at nodes the world owns, so a Piece can be returned by value but must
    // not be used once those nodes are gone.
    cw::Node& root;
    cw::Node& first;
    cw::Node& body;
    cw::Node& thing;
    StackObject& cube;
};

// Shared ground for the rule tests. Most of them call OnContactBegin by hand on a display cube or
// the avatar, which isolates one rule from the physics; a few place nodes and step frames so that
// the physics world reports the contact itself.
struct RulesTest : stacktest::StackTest {
    cw::LogCapture logs;
    EventJournal journal;
    cw::Node& runRoot = world.CreateNode("run root");

    RulesTest() {
        // The tests with real contacts need the layer pairs set up as in the level scenes, because
        // the rules switch pieces off partly by moving them to another layer.
        cubeway::scenes::templates::ApplyLayerContacts(world.Physics());
        // The arming flag is static and outlives a test. A cut in an earlier test could leave it
        // false, and the first obstacle contact here would then be ignored.
        StackPieceCollision::sillyBool = true;
    }

    // A display cube of the visible stack in this slot, on the picked layer, with its
    // collider and contact rules; started, so it knows its cube.
    StackPieceCollision& DisplayCube(int slot, const cw::Vec3& at = cw::Vec3{0.0f, -50.0f, 0.0f}) {
        // The default position, y -50, keeps the cube clear of the pieces (whose tagged node sits
        // at y -80) and of the avatar, so the frame run below brings no contact that a test did
        // not ask for.
        StackObject& cube = Display(slot);
        cw::Node& node = cube.GetNode();
        node.SetTag(tags::kUntagged);
        node.SetLayer(layers::kPicked);
        node.SetPosition(at);
        auto& rules = node.AddComponent<StackPieceCollision>();
        world.Frame(stacktest::kStep);
        return rules;
    }

    // The avatar: a child of the run root with the touch steering, the animation state
    // machine and its controller, and the contact rules.
    PlayerCollision& Avatar() {
        cw::Node& node = runRoot.CreateChild("avatar");
        node.SetLayer(layers::kAvatar);
        node.SetPosition({0.0f, 0.0f, -50.0f});
        node.AddComponent<cw::BoxCollider>(cw::Vec3{1.5f, 3.0f, 1.0f}, cw::Vec3{0.0f, 1.5f, 0.0f});
        node.AddComponent<cw::DragTranslate>();
        node.AddComponent<cw::ConstrainToCollider>();
        node.AddComponent<cw::Animator>(
            std::vector<std::string>{"Push", "Run", "ReactBack", "Climb", "Dance", "Jump"});
        auto& rules = node.AddComponent<PlayerCollision>();
        // Set before the first frame, since the animation controller takes its stack manager from
        // these rules; TheAnimationControllerTakesTheStackManagerOfTheCollisionRules checks that
        // link.
        rules.stackManager = &manager;
        node.AddComponent<PlayerAnimationController>();
        world.Frame(stacktest::kStep);
        return rules;
    }

    // Builds the piece with both colliders on and its nodes on their starting layers, so a changed
    // layer or a disabled collider after the contact is the work of the rule under test.
    Piece MakePiece(const char* tag) {
        cw::Node& root = world.CreateNode("piece");
        root.AddComponent<cw::BoxCollider>();
        cw::Node& first = root.CreateChild("first");
        cw::Node& body = root.CreateChild("body");
        body.AddComponent<cw::BoxCollider>();
        auto& hammer = root.AddComponent<HammerHit>();
        // The hammer swings this node, so a swing shows up as a local rotation of "first".
        hammer.stick = &first;
        StackObject& cube = Loose(4);
        cw::Node& thing = cube.GetNode();
        // Attached after "first" and "body" so that it becomes child 2. The rules reach the other
        // two by their place under the root, so changing the order would make them act on the
        // wrong nodes.
        thing.SetParent(&root);
        thing.SetName("thing");
        thing.SetTag(tag);
        thing.SetLayer(layers::kDefault);
        thing.SetPosition({0.0f, -80.0f, 0.0f});
        return {root, first, body, thing, cube};
    }

    // Info lines logged since the last Clear, in order.
    Texts InfoLines() const {
        // Keeps only Info records of the "stack" logger, so tests can compare the whole list
        // exactly without lines from other loggers or levels getting in the way.
        Texts lines;
        for (const auto& record : logs.Records()) {
            if (record.level == LogLevel::Info && record.logger == "stack") {
                lines.push_back(record.text);
            }
        }
        return lines;
    }
    static std::string StateOf(const PlayerCollision& avatar) {
        // Reads an empty string while no animation state has been asked for, which is what the
        // rows with state "" expect.
        return avatar.GetNode().GetComponent<cw::Animator>()->ActiveState();
    }
    static bool SteeringOn(const PlayerCollision& avatar) {
        // Joined with "or" so that EXPECT_FALSE demands that both steering components are off; one
        // left enabled fails the test.
        return avatar.GetNode().GetComponent<cw::DragTranslate>()->Enabled() ||
               avatar.GetNode().GetComponent<cw::ConstrainToCollider>()->Enabled();
    }
};

// ---- display cubes: one contact per tag ----------------------------------------------------

struct CubeRule {
    // What one contact with a piece of this tag should leave behind. Layers are literal numbers: 0
    // is the layer the piece starts on, and 12 has to equal kPicked, because the last check of the
    // test ties isStacked to it. The tests further down name 11 as kIgnoreCollision and 13 as
    // kReactBack for the same contacts.
    const char* tag;
    Texts events;
    int thingLayer;
    int firstLayer;
    int bodyLayer;
    bool rootColliderOn;
    bool bodyColliderOn;
    bool hammerSwung;
    Texts logged;
};

class DisplayCubeRuleTest : public RulesTest, public testing::WithParamInterface<CubeRule> {};

TEST_P(DisplayCubeRuleTest, EachTagActsOnItsPieceAndRaisesItsEvent) {
    const CubeRule& rule = GetParam();
    managerNode.SetActive(false); // only the rules' own effects are looked at
    StackPieceCollision& cube = DisplayCube(0);
    const Piece piece = MakePiece(rule.tag);
    logs.Clear();

    cube.OnContactBegin(piece.thing);
    // The hammer's swing takes time, so its rotation is read after half a second and not right
    // after the contact.
    Run(0.5);

    EXPECT_EQ(journal.raised, rule.events);
    EXPECT_EQ(piece.thing.Layer(), rule.thingLayer);
    EXPECT_EQ(piece.first.Layer(), rule.firstLayer);
    EXPECT_EQ(piece.body.Layer(), rule.bodyLayer);
    EXPECT_EQ(piece.root.GetComponent<cw::BoxCollider>()->Enabled(), rule.rootColliderOn);
    EXPECT_EQ(piece.body.GetComponent<cw::BoxCollider>()->Enabled(), rule.bodyColliderOn);
    EXPECT_EQ(piece.first.LocalRotation() != cw::IdentityQuat(), rule.hammerSwung);
    EXPECT_EQ(InfoLines(), rule.logged);
    // Only the pick row ends on kPicked, so this also checks that no other tag marks the cube as
    // stacked.
    EXPECT_EQ(piece.cube.isStacked, rule.thingLayer == layers::kPicked);
}

// The rows differ in which node they touch. A front face switches off the root collider, a sort
// gate moves "body" to layer 11 and disables its collider, and a deposit gate moves "first" to 13.
// The hammer row raises no event and shows its effect through the swing, while the ladder entrance
// and an already picked cube must change nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Tags, DisplayCubeRuleTest,
    testing::Values(
        CubeRule{tags::kPick, {"onObjectStacked"}, 12, 0, 0, true, true, false, {}},
        CubeRule{tags::kObstacleFront,
                 {"onStackFrontCollision"},
                 13,
                 0,
                 0,
                 false,
                 true,
                 false,
                 {"obstaclething"}},
        CubeRule{tags::kObstacle,
                 {"onStackCorrupted"},
                 11,
                 0,
                 0,
                 true,
                 true,
                 false,
                 {"obstacle corruption", "obstacle thing"}},
        CubeRule{tags::kHammerTrigger, {}, 11, 0, 0, true, true, true, {"Hammer Hit"}},
        CubeRule{tags::kSortGate, {}, 0, 0, 11, true, false, false, {}},
        CubeRule{
            tags::kDepositGate, {"onObjectDeposited"}, 0, 13, 0, true, true, false, {"deposit"}},
        CubeRule{tags::kLevelEnd, {"onProgressMoveState"}, 0, 0, 0, true, true, false, {}},
        CubeRule{tags::kLadderEntrance, {}, 0, 0, 0, true, true, false, {}},
        CubeRule{tags::kPicked, {}, 0, 0, 0, true, true, false, {}}),
    [](const testing::TestParamInfo<CubeRule>& param) {
        std::string name = param.param.tag;
        // GoogleTest advises against underscores in test names, and the tags contain them.
        std::erase(name, '_');
        return name;
    });

TEST_F(RulesTest, AFrontFaceMetOutsideSlotZeroStaysOnItsLayer) {
    // With the cube in slot 2 the event is still raised, but the face keeps its layer; in slot 0
    // the same contact moves it to layer 13. Moving the face is thus the front cube's job alone,
    // and announcing the collision is not.
    managerNode.SetActive(false);
    StackPieceCollision& cube = DisplayCube(2);
    const Piece piece = MakePiece(tags::kObstacleFront);
    cube.OnContactBegin(piece.thing);
    EXPECT_EQ(piece.thing.Layer(), layers::kDefault);
    EXPECT_THAT(journal.raised, ElementsAre("onStackFrontCollision"));
}

TEST_F(RulesTest, ALooseCubeMetAlreadyStackedIsLeftAlone) {
    managerNode.SetActive(false);
    StackPieceCollision& cube = DisplayCube(0);
    const Piece piece = MakePiece(tags::kPick);
    // Stands for a cube that another contact took earlier in the same step. Neither the event nor
    // the layer change may happen a second time.
    piece.cube.isStacked = true;
    cube.OnContactBegin(piece.thing);
    EXPECT_THAT(journal.raised, IsEmpty());
    EXPECT_EQ(piece.thing.Layer(), layers::kDefault);
}

// ---- the avatar: one contact per tag, with an empty stack ------------------------------------

struct AvatarRule {
    // What one avatar contact should leave behind while the stack is empty. An empty state means
    // that the contact started no animation.
    const char* tag;
    Texts events;
    int thingLayer;
    std::string state;
    Texts logged;
    // The tagged cube already belongs to the stack (a display cube took it in the same step).
    bool alreadyStacked = false;
};

class AvatarRuleTest : public RulesTest, public testing::WithParamInterface<AvatarRule> {};

TEST_P(AvatarRuleTest, EachTagActsWithAnEmptyStack) {
    const AvatarRule& rule = GetParam();
    // With the manager inactive, the layer, the state and the log lines come from the avatar's own
    // rules.
    managerNode.SetActive(false);
    PlayerCollision& avatar = Avatar();
    const Piece piece = MakePiece(rule.tag);
    piece.cube.isStacked = rule.alreadyStacked;
    logs.Clear();

    avatar.OnContactBegin(piece.thing);

    EXPECT_EQ(journal.raised, rule.events);
    EXPECT_EQ(piece.thing.Layer(), rule.thingLayer);
    EXPECT_EQ(StateOf(avatar), rule.state);
    EXPECT_EQ(InfoLines(), rule.logged);
}

// Obstacles and hammer triggers are for the display cubes to handle, so the avatar just logs them
// as "another object". The ladder row shows only the layer change; its further effects need a
// GameManager and are tested with WithGameManager below.
INSTANTIATE_TEST_SUITE_P(
    Tags, AvatarRuleTest,
    testing::Values(AvatarRule{tags::kPick, {"onObjectStacked"}, 12, "Push", {}},
                    // The avatar pushes on its own touch, not only when a cube joins.
                    AvatarRule{tags::kPick, {}, 0, "Push", {}, true},
                    AvatarRule{tags::kSortGate, {"onStackSort"}, 0, "", {}},
                    AvatarRule{tags::kDepositGate, {"onReactBack"}, 0, "ReactBack", {}},
                    AvatarRule{tags::kObstacleFront, {}, 0, "Jump", {}},
                    AvatarRule{tags::kLevelEnd, {"onLevelEndEntrance"}, 11, "", {}},
                    AvatarRule{tags::kLadderEntrance, {}, 11, "", {}},
                    AvatarRule{tags::kObstacle, {}, 0, "", {"another object"}},
                    AvatarRule{tags::kHammerTrigger, {}, 0, "", {"another object"}}),
    [](const testing::TestParamInfo<AvatarRule>& param) {
        std::string name = param.param.tag;
        std::erase(name, '_');
        // kPick appears in two rows, and GoogleTest rejects duplicate names within a suite, so the
        // second one gets a suffix.
        return param.param.alreadyStacked ? name + "AlreadyStacked" : name;
    });

class AvatarWithCubesTest : public RulesTest, public testing::WithParamInterface<const char*> {};

TEST_P(AvatarWithCubesTest, ADepositGateOrFrontFaceOnlyLogsAnotherObject) {
    PlayerCollision& avatar = Avatar();
    Stack({4, 8});
    // Starting from "Push" makes an unchanged state visible: a jump or a throw back would replace
    // it.
    avatar.playerAnimation->SetPlayerAnimation(E_PLAYER_ANIM_STATE::Push, true);
    const Piece piece = MakePiece(GetParam());
    // Setting up the stack can itself raise events, play haptics and log, so the three records are
    // emptied just before the contact.
    journal.raised.clear();
    ForgetSetUp();
    logs.Clear();
    const cw::Vec3 before = runRoot.Position();

    avatar.OnContactBegin(piece.thing);
    // As long as the throw back takes to finish in the empty-stack test below, so a run wrongly
    // thrown back would have moved by now.
    Run(0.7);

    EXPECT_EQ(InfoLines(), Texts{"another object"});
    EXPECT_THAT(journal.raised, IsEmpty());
    EXPECT_EQ(StateOf(avatar), "Push");
    EXPECT_EQ(runRoot.Position(), before);
    EXPECT_THAT(Played(), IsEmpty());
    EXPECT_EQ(StackValues(), (std::vector<int>{4, 8}));
}

INSTANTIATE_TEST_SUITE_P(Tags, AvatarWithCubesTest,
                         testing::Values(tags::kDepositGate, tags::kObstacleFront));

TEST_F(RulesTest, AnEmptyStackAtADepositGateThrowsTheRunBack) {
    PlayerCollision& avatar = Avatar();
    // The run is thrown back 14 units, from z 40 to 26. The check after 0.3 s catches it on the
    // way, which rules out a jump straight to the end; after 0.7 s in total it has arrived.
    runRoot.SetPosition({0.0f, 0.0f, 40.0f});
    const Piece piece = MakePiece(tags::kDepositGate);
    ForgetSetUp();

    avatar.OnContactBegin(piece.thing);
    Run(0.3);
    EXPECT_GT(runRoot.Position().z, 26.0f);
    EXPECT_LT(runRoot.Position().z, 40.0f);
    Run(0.4);

    EXPECT_FLOAT_EQ(runRoot.Position().z, 26.0f);
    EXPECT_THAT(Played(), ElementsAre(cw::HapticPattern::Failure));
    EXPECT_EQ(StateOf(avatar), "ReactBack");
    // The callbacks are called by hand here. The one for the throw back and the one for the jump
    // must both lead back to "Run", or the avatar would stay in its reaction.
    avatar.ReactBackCallBack();
    EXPECT_EQ(StateOf(avatar), "Run");
    avatar.Jump();
    avatar.JumpCallBack();
    EXPECT_EQ(StateOf(avatar), "Run");
}

TEST_F(RulesTest, AnEmptyStackAtASortGateRaisesTheSortWhichChangesNothing) {
    PlayerCollision& avatar = Avatar();
    const Piece piece = MakePiece(tags::kSortGate);
    ForgetSetUp();

    avatar.OnContactBegin(piece.thing);
    // The manager is active in this test, so the event does reach it. Two seconds give a sort time
    // to show itself through a completion, a log line or a haptic, and none may come.
    Run(2.0);

    EXPECT_THAT(journal.raised, ElementsAre("onStackSort"));
    EXPECT_THAT(heard.sortCompleted, IsEmpty());
    EXPECT_EQ(logs.Count(LogLevel::Info, "sort"), 0);
    EXPECT_THAT(Played(), IsEmpty());
}

// The game manager the level end and the ladder call into, in a scene of its own.
struct WithGameManager : RulesTest {
    // Kept in memory, so no saved progress passes from one test to the next.
    cw::Store store{std::filesystem::path(cw::Store::kInMemory)};
    std::vector<std::int32_t> ended;
    int cameraChanges = 0;

    WithGameManager() {
        // The services are read, changed and written back so that those the base fixture has set
        // stay in place. This comes before the GameManager is created, so the manager finds the
        // store from its first hook on.
        cw::Services services = world.GetServices();
        services.store = &store;
        world.SetServices(services);
        world.CreateNode("game manager").AddComponent<GameManager>();
        // The event keeps this fixture's address, so the destructor has to unsubscribe it.
        EventManager::onLevelEnded.Subscribe(this, &WithGameManager::Ended);
    }
    ~WithGameManager() override {
        EventManager::onLevelEnded.Unsubscribe(this, &WithGameManager::Ended);
    }
    void Ended(std::int32_t degree) { ended.push_back(degree); }
};

TEST_F(WithGameManager, TheLadderEntranceTiltsTheRunFreesTheAvatarAndCompletesTheLevel) {
    ASSERT_TRUE(GameManager::instance);
    PlayerCollision& avatar = Avatar();
    cw::Node& node = avatar.GetNode();
    runRoot.SetPosition({0.0f, 0.0f, 300.0f});
    // Taken after the run root has moved, so it is the avatar's place in the world: z 300 - 50 =
    // 250. Leaving the parent must not shift it.
    const cw::Vec3 where = node.Position();
    const Piece piece = MakePiece(tags::kLadderEntrance);

    avatar.OnContactBegin(piece.thing);
    EXPECT_EQ(node.Parent(), nullptr);
    EXPECT_EQ(node.Position(), where);
    EXPECT_EQ(node.Layer(), layers::kIgnoreCollision);
    EXPECT_EQ(piece.thing.Layer(), layers::kIgnoreCollision);
    EXPECT_FALSE(SteeringOn(avatar));
    // The level is completed within the contact call itself, before the tilt has begun to play
    // out.
    EXPECT_THAT(ended, ElementsAre(1));
    Run(1.1);

    const cw::Quat tilt = cw::EulerDegrees({-26.565f, 0.0f, 0.0f});
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(runRoot.Rotation(), tilt)), 1.0f, 1e-6f);
    EXPECT_EQ(node.Position(), where); // the tilt no longer carries the avatar
}

TEST_F(WithGameManager, TheLevelEndStopsTheSteeringAndAnnouncesTheEntrance) {
    PlayerCollision& avatar = Avatar();
    const Piece piece = MakePiece(tags::kLevelEnd);

    avatar.OnContactBegin(piece.thing);

    EXPECT_FALSE(SteeringOn(avatar));
    EXPECT_EQ(piece.thing.Layer(), layers::kIgnoreCollision);
    EXPECT_THAT(journal.raised, ElementsAre("onLevelEndEntrance"));
    // Unlike the ladder entrance, the level end keeps the avatar under the run root and does not
    // complete the level.
    EXPECT_EQ(avatar.GetNode().Parent(), &runRoot);
    EXPECT_THAT(ended, IsEmpty());
}

TEST_F(RulesTest, TheAnimationControllerTakesTheStackManagerOfTheCollisionRules) {
    // Pushing with an empty stack turns into running within ten frames only when the
    // controller has a stack manager to count.
    PlayerCollision& avatar = Avatar();
    EventManager::LevelStarted(1);
    avatar.playerAnimation->SetPlayerAnimation(E_PLAYER_ANIM_STATE::Push, true);
    // Ten frames in a row contain exactly one whose number is a multiple of ten, wherever the
    // counter stands: from 23 on, for instance, it is frame 30.
    for (int i = 0; i < 10; ++i) {
        world.Frame(stacktest::kStep);
    }
    EXPECT_EQ(StateOf(avatar), "Run");
}

// Pushing turns into running only on every tenth frame, once the run has started, with an
// empty stack and while "Push" is on.
struct RunRule {
    // One combination of the conditions for running. The first case meets all of them and each
    // other case breaks just one, so a failure points at the condition that is no longer checked.
    const char* name;
    bool started;
    std::vector<int> stack;
    E_PLAYER_ANIM_STATE asked;
    // Frames (of 60, each asking `asked` again) that turned the avatar to running.
    int turns;
};

class RunRuleTest : public RulesTest, public testing::WithParamInterface<RunRule> {};

TEST_P(RunRuleTest, PushingTurnsIntoRunningOnEveryTenthFrameOnly) {
    const RunRule& rule = GetParam();
    PlayerCollision& avatar = Avatar();
    Stack(rule.stack);
    if (rule.started) {
        EventManager::LevelStarted(1);
    }
    std::vector<std::int64_t> turnedAt;
    for (int i = 0; i < 60; ++i) {
        // Asked again before each frame, so a turn to running lasts for one reading and is then
        // undone. Sixty frames in a row hold six multiples of ten, hence the six turns expected of
        // the first case.
        avatar.playerAnimation->SetPlayerAnimation(rule.asked, true);
        world.Frame(stacktest::kStep);
        if (StateOf(avatar) == "Run") {
            turnedAt.push_back(world.GetTime().FrameCount());
        }
    }
    ASSERT_EQ(static_cast<int>(turnedAt.size()), rule.turns);
    // The engine's frame counter decides, not the frames since the run began.
    for (const std::int64_t frame : turnedAt) {
        // The counter already runs during the set-up, so the turns need not fall on multiples of
        // ten of the loop index i.
        EXPECT_EQ(frame % 10, 0) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunRuleTest,
    testing::Values(RunRule{"EmptyStack", true, {}, E_PLAYER_ANIM_STATE::Push, 6},
                    RunRule{"BeforeTheRun", false, {}, E_PLAYER_ANIM_STATE::Push, 0},
                    RunRule{"CubesInTheStack", true, {4}, E_PLAYER_ANIM_STATE::Push, 0},
                    RunRule{"NotPushing", true, {}, E_PLAYER_ANIM_STATE::Jump, 0}),
    [](const testing::TestParamInfo<RunRule>& param) { return std::string(param.param.name); });

// ---- the stack manager behind the rules ------------------------------------------------------

TEST_F(RulesTest, SlotZeroAtAFrontFaceWithMoreEntriesMovesTheFaceAndTakesNothing) {
    // Three entries stand in the stack and the manager stays active. The contact in slot 0 still
    // moves the face and switches off its root collider, but the manager answers with a warning
    // and leaves 2, 4, 8 as they are.
    Stack({2, 4, 8});
    StackPieceCollision& cube = DisplayCube(0);
    const Piece piece = MakePiece(tags::kObstacleFront);
    logs.Clear();

    cube.OnContactBegin(piece.thing);

    EXPECT_EQ(piece.thing.Layer(), layers::kReactBack);
    EXPECT_FALSE(piece.root.GetComponent<cw::BoxCollider>()->Enabled());
    EXPECT_EQ(logs.Count(LogLevel::Warning, "Obstacle Front collision da mantık hatası !"), 1);
    EXPECT_EQ(StackValues(), (std::vector<int>{2, 4, 8}));
}

// ---- one cut per second -----------------------------------------------------------------

TEST_F(RulesTest, ACutDisarmsEveryDisplayCubeForOneSecond) {
    StackPieceCollision& first = DisplayCube(0);
    StackPieceCollision& second = DisplayCube(1);
    // Three separate pieces, because a cut moves its piece to another layer; reusing one would not
    // show whether the later contact did anything.
    const Piece a = MakePiece(tags::kObstacle);
    const Piece b = MakePiece(tags::kObstacle);
    const Piece c = MakePiece(tags::kObstacle);
    logs.Clear();

    first.OnContactBegin(a.thing);
    Run(0.9);
    // 0.9 s after the first cut, another cube meets another obstacle. The flag is shared by the
    // display cubes, so this contact is dropped whole: no layer change, no log line, no event.
    second.OnContactBegin(b.thing);
    EXPECT_EQ(b.thing.Layer(), layers::kDefault);
    EXPECT_THAT(InfoLines(), ElementsAre("obstacle corruption", "obstacle thing"));
    EXPECT_THAT(journal.raised, ElementsAre("onStackCorrupted"));

    // Brings the total to 1.01 s, just past the second, and the same cube can cut again.
    Run(0.11);
    second.OnContactBegin(c.thing);
    EXPECT_EQ(c.thing.Layer(), layers::kIgnoreCollision);
    EXPECT_EQ(logs.Count(LogLevel::Info, "obstacle corruption"), 2);
    EXPECT_THAT(journal.raised, ElementsAre("onStackCorrupted", "onStackCorrupted"));
}

// A game scene holding one display cube, loaded by the game manager the way the game
// loads it; the manager kills every delayed call at each load.
struct ReloadCase {
    // Whether the game scene is loaded again after a cut, and whether cuts must then be armed
    // before the second is over.
    const char* name;
    bool reload;
    bool armedAfter;
};

class CutArmingAcrossLoadsTest : public testing::TestWithParam<ReloadCase> {
protected:
    // Declared before the world and so destroyed after it, because the world's services hold a
    // pointer to this store.
    cw::Store store{std::filesystem::path(cw::Store::kInMemory)};
    cw::Random random{3};
    cw::World world{random};
    // The cube of the latest game scene build. The scene's builder replaces it at each load, since
    // the cube before it goes away with its scene.
    StackPieceCollision* current = nullptr;

    CutArmingAcrossLoadsTest() {
        // Static, so a cut in an earlier test could still have it disarmed.
        StackPieceCollision::sillyBool = true;
        cw::Services services;
        services.store = &store;
        world.SetServices(services);
        world.RegisterScene({1, "Main", [](cw::Scene& scene) {
                                 scene.CreateNode("game manager").AddComponent<GameManager>();
                             }});
        world.RegisterScene({GameManager::kGameSceneIndex, GameManager::kGameSceneName,
                             [this](cw::Scene& scene) { current = &AddDisplayCube(scene); }});
        // Only scene 1 is asked for here. The GameManager in it loads the game scene by itself,
        // and the three frames below leave time for both loads; the test then asserts that current
        // was set.
        world.LoadSceneAsync(1);
        Frames(3);
    }
    static StackPieceCollision& AddDisplayCube(cw::Scene& scene) {
        // StackPieceCollision works on the StackObject of its own node, so that component is added
        // first.
        cw::Node& node = scene.CreateNode("display cube");
        node.AddComponent<StackObject>();
        return node.AddComponent<StackPieceCollision>();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            // One thirtieth of a second per frame, so the two frames run after the cut stay far
            // below the one second of disarming.
            world.Frame(cw::kTicksPerSecond / 30);
        }
    }
    cw::Node& Body() {
        // A bare node without a collider is enough, since the contacts are called by hand. Each
        // call makes a fresh obstacle, untouched by the cut before.
        cw::Node& body = world.CreateNode("body");
        body.SetTag(tags::kObstacle);
        return body;
    }
};

TEST_P(CutArmingAcrossLoadsTest, OnlyAGameSceneLoadReArmsCutsWithinTheSecond) {
    ASSERT_NE(current, nullptr);
    cw::LogCapture logs;
    current->OnContactBegin(Body());
    // Checks that the first cut did disarm; without this the reload case could pass with nothing
    // to re-arm.
    ASSERT_FALSE(StackPieceCollision::sillyBool);

    // Both branches bring a new display cube into play. Only the load may re-arm: if a cube's own
    // start did so, a cube that joined in the middle of a level would allow a second cut within
    // the second.
    if (GetParam().reload) {
        world.LoadSceneAsync(GameManager::kGameSceneIndex);
    } else {
        current = &AddDisplayCube(*world.ActiveScene()); // joins the same scene
    }
    Frames(2);
    EXPECT_EQ(StackPieceCollision::sillyBool, GetParam().armedAfter);

    current->OnContactBegin(Body());
    // The log confirms what the flag says: the second obstacle is cut after a reload, making two
    // lines, and ignored otherwise, leaving the one from the first cut.
    EXPECT_EQ(logs.Count(LogLevel::Info, "obstacle corruption"), GetParam().armedAfter ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutArmingAcrossLoadsTest,
                         testing::Values(ReloadCase{"GameSceneReloaded", true, true},
                                         ReloadCase{"CubeAddedMidLevel", false, false}),
                         [](const testing::TestParamInfo<ReloadCase>& param) {
                             return std::string(param.param.name);
                         });

// ---- real contacts -------------------------------------------------------------------------

struct Meeters {
    // Who reaches the loose cube together with the display cube in slot 0: the avatar, or a second
    // display cube.
    const char* name;
    bool avatarSecond;
};

class LooseCubeJoinsOnceTest : public RulesTest, public testing::WithParamInterface<Meeters> {};

TEST_P(LooseCubeJoinsOnceTest, TwoMeetersInOneStepTakeTheCubeOnce) {
    // The two meeters stand at x 0 and x 3, with the loose cube to be placed between them at 1.5.
    StackPieceCollision& cube = DisplayCube(0, {0.0f, 0.9f, 0.0f});
    cw::Node* second = nullptr;
    if (GetParam().avatarSecond) {
        PlayerCollision& avatar = Avatar();
        avatar.GetNode().SetPosition({3.0f, 0.0f, 0.0f});
        second = &avatar.GetNode();
    } else {
        second = &DisplayCube(1, {3.0f, 0.9f, 0.0f}).GetNode();
    }
    StackObject& loose = Loose(8);
    // First parked at z 20, out of reach, so the frame below lets everything start and proves that
    // no contact exists yet.
    loose.GetNode().SetPosition({1.5f, 0.9f, 20.0f});
    world.Frame(stacktest::kStep);
    ASSERT_THAT(journal.raised, IsEmpty());

    // Both reach the loose cube in the same frame.
    loose.GetNode().SetPosition({1.5f, 0.9f, 0.0f});
    // More than one frame, so a second take that came a step late would show as well.
    for (int i = 0; i < 3; ++i) {
        world.Frame(stacktest::kStep);
    }

    EXPECT_THAT(journal.raised, ElementsAre("onObjectStacked"));
    // The manager is active, so a double take would also put the value into the stack twice.
    EXPECT_EQ(StackValues(), (std::vector<int>{8}));
    EXPECT_EQ(loose.GetNode().Layer(), layers::kPicked);
    EXPECT_NE(&cube.GetNode(), second);
}

INSTANTIATE_TEST_SUITE_P(Pairs, LooseCubeJoinsOnceTest,
                         testing::Values(Meeters{"TwoDisplayCubes", false},
                                         Meeters{"DisplayCubeAndAvatar", true}),
                         [](const testing::TestParamInfo<Meeters>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(RulesTest, EveryDisplayCubeAtTheLevelEndAnnouncesIt) {
    std::vector<StackPieceCollision*> cubes;
    for (int slot = 0; slot < 3; ++slot) {
        // The cubes line up along z at 0, -2.1 and -4.2, so they reach the entry one after
        // another.
        cubes.push_back(&DisplayCube(slot, {0.0f, 0.9f, -2.1f * static_cast<float>(slot)}));
    }
    cw::Node& entry = world.CreateNode("entry");
    entry.SetTag(tags::kLevelEnd);
    entry.SetPosition({0.0f, 0.0f, 30.0f});
    entry.AddComponent<cw::BoxCollider>(cw::Vec3{17.0f, 8.0f, 1.0f});
    world.Frame(stacktest::kStep);
    ASSERT_THAT(journal.raised, IsEmpty());

    // The stack runs through the entry, front cube first.
    for (int i = 0; i < 80; ++i) {
        for (auto* cube : cubes) {
            cube->GetNode().Translate({0.0f, 0.0f, 0.5f});
        }
        world.Frame(stacktest::kStep);
    }

    EXPECT_THAT(journal.raised,
                ElementsAre("onProgressMoveState", "onProgressMoveState", "onProgressMoveState"));
    for (const cw::Vec3& position : journal.levelEndPositions) {
        // The event carries the position of the entry and not that of the cube, so the three
        // announcements agree.
        EXPECT_EQ(position, entry.Position());
    }
}

// ---- the sort gate's fade --------------------------------------------------------------------

TEST_F(RulesTest, TheFrontCubeFadesItsOwnSortGateOnly) {
    const cw::Template gate = cubeway::scenes::templates::SortGateTemplate::Make();
    cw::Node& mine = world.Instantiate(gate);
    cw::Node& other = world.Instantiate(gate);
    // Child 0 of the gate is the trigger the cube meets and child 1 the body that fades, the same
    // order as in MakePiece.
    cw::Node& myBody = *mine.Child(1);
    // The other gate draws with the very materials of this one, as gates authored with
    // one shared material would.
    std::vector<cw::MeshRenderer*> mineRenderers;
    std::vector<cw::MeshRenderer*> otherRenderers;
    // A lambda cannot name itself, so it is handed in as self to walk the children. It visits a
    // parent before its children, which gives both gates the same order.
    const auto collect = [](cw::Node& root, std::vector<cw::MeshRenderer*>& out,
                            const auto& self) -> void {
        if (auto* r = root.GetComponent<cw::MeshRenderer>()) {
            out.push_back(r);
        }
        for (std::size_t i = 0; i < root.ChildCount(); ++i) {
            self(*root.Child(i), out, self);
        }
    };
    collect(myBody, mineRenderers, collect);
    collect(*other.Child(1), otherRenderers, collect);
    // The loop below pairs the renderers by index, which needs two lists of equal length.
    ASSERT_EQ(mineRenderers.size(), otherRenderers.size());
    for (std::size_t i = 0; i < mineRenderers.size(); ++i) {
        otherRenderers[i]->SetMaterial(mineRenderers[i]->GetMaterial());
    }
    // Slot 3, so the fade is shown not to depend on the cube being in slot 0.
    StackPieceCollision& cube = DisplayCube(3);

    cube.OnContactBegin(*mine.Child(0));
    Run(0.6);

    // Keyed by node name, so the checks do not depend on the order of the parts. A part missing
    // from the gate makes at() throw and fails the test.
    std::map<std::string, float> alpha;
    std::map<std::string, bool> drawn;
    for (auto* r : mineRenderers) {
        alpha[r->GetNode().Name()] = r->GetMaterial()->GetColor().w;
        drawn[r->GetNode().Name()] = r->Enabled();
    }
    // The solid parts end at alpha 0.2 and are still drawn. The sign and the icon below are
    // switched off instead, with their alpha left above 0.2.
    for (const char* faded : {"post_left", "post_right", "beam", "pane", "threshold"}) {
        EXPECT_FLOAT_EQ(alpha.at(faded), 0.2f) << faded;
        EXPECT_TRUE(drawn.at(faded)) << faded;
    }
    for (const char* hidden : {"sign", "icon"}) {
        EXPECT_GT(alpha.at(hidden), 0.2f) << hidden;
        EXPECT_FALSE(drawn.at(hidden)) << hidden;
    }
    EXPECT_FALSE(myBody.Child(4)->GetComponent<cw::TextLabel>()->Enabled());
    EXPECT_EQ(myBody.Layer(), layers::kIgnoreCollision);
    EXPECT_FALSE(myBody.GetComponent<cw::BoxCollider>()->Enabled());
    EXPECT_EQ(mine.Child(0)->Layer(), layers::kDefault); // the avatar still meets the trigger

    // Since the materials were shared, this holds only if the fade gave the first gate materials
    // of its own. Changing the shared ones would have faded this gate as well.
    for (auto* r : otherRenderers) {
        EXPECT_GT(r->GetMaterial()->GetColor().w, 0.2f) << r->GetNode().Name();
        EXPECT_TRUE(r->Enabled()) << r->GetNode().Name();
    }
    EXPECT_TRUE(other.Child(1)->GetComponent<cw::BoxCollider>()->Enabled());
}

} // namespace
