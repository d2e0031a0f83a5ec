// The order of every hook, and structural changes made while the tree is walked.
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "support/Probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using cwtest::Journal;
using cwtest::Probe;
using testing::ElementsAre;

namespace {

// Builds small trees of Probe components that write their hook calls to one shared journal,
// advances the world frame by frame and compares the journal with the expected sequence, so that a
// missing, extra or reordered hook shows up. Where only a later change matters, a first frame gets
// creation and start over with and the journal is cleared before the change is made. Scene loads
// and destruction take effect inside a Frame call, so their results are checked after one.
constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

struct LifecycleTest : testing::Test {
    // The journal outlives the world, whose teardown still records hooks.
    Journal journal;
    cw::Random random{7};
    cw::World world{random};

    // Registers a builder under both an index and a name; a test can then request the load by
    // either.
    void RegisterScene(int index, const std::string& name, std::function<void(cw::Scene&)> build) {
        world.RegisterScene({index, name, std::move(build)});
    }
};

TEST_F(LifecycleTest, SceneBuildRunsCreationAfterTheWholeTreeThenStartsBeforeTheFirstFrame) {
    RegisterScene(0, "A", [&](cw::Scene& scene) {
        cw::Node& parent = scene.CreateNode("parent");
        parent.AddComponent<Probe>(journal, "parent");
        // Added after the parent's component but before any hook has run: the whole
        // tree exists before the first creation hook.
        cw::Node& child = parent.CreateChild("child");
        auto& probe = child.AddComponent<Probe>(journal, "child");
        probe.recordPhysics = true;
        // Checked inside the builder, because by the time Frame returns the hooks have already
        // been recorded.
        EXPECT_TRUE(journal.empty());
    });
    world.LoadSceneAsync(0);
    world.Frame(kFrame); // the load was requested before frame 1, so it completes now
    // Creation and activation go in pairs, node by node, while starts wait until the whole tree is
    // active. The single frame then runs the child's physics hook twice, before either frame hook;
    // the parent records no physics because its probe did not ask for it.
    EXPECT_THAT(journal,
                ElementsAre("parent.create", "parent.activate", "child.create", "child.activate",
                            "parent.start", "child.start", "child.physics", "child.physics",
                            "parent.frame", "child.frame"));
}

TEST_F(LifecycleTest, DeactivationReachesDescendantsAndStopsTheirHooks) {
    cw::Node& parent = world.CreateNode("parent");
    auto& p = parent.AddComponent<Probe>(journal, "parent");
    cw::Node& child = parent.CreateChild("child");
    auto& c = child.AddComponent<Probe>(journal, "child");
    world.Frame(kFrame);
    journal.clear();

    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    // Only the parent's own flag was cleared. The child keeps its own, which is why switching the
    // parent on again brings the child back without touching it.
    EXPECT_TRUE(child.ActiveSelf());
    world.Frame(kFrame);
    EXPECT_THAT(journal, ElementsAre("parent.deactivate", "child.deactivate"));
    // The one frame counted is the one before the deactivation.
    EXPECT_EQ(p.frames, 1);

    journal.clear();
    parent.SetActive(true);
    world.Frame(kFrame);
    // Reactivation does not start a component twice.
    EXPECT_THAT(journal,
                ElementsAre("parent.activate", "child.activate", "parent.frame", "child.frame"));
    // One frame before the deactivation and one after the reactivation; the frame in between did
    // not count.
    EXPECT_EQ(c.frames, 2);
}

TEST_F(LifecycleTest, AComponentCreatedInactiveStartsWhenFirstActivated) {
    cw::Node& node = world.CreateNode("n");
    node.SetActive(false);
    auto& probe = node.AddComponent<Probe>(journal, "n");
    world.Frame(kFrame);
    world.Frame(kFrame);
    // Creation does not wait for the node to be active, but activation, start and frame hooks do,
    // however many frames pass.
    EXPECT_THAT(journal, ElementsAre("n.create"));
    node.SetActive(true);
    world.Frame(kFrame);
    EXPECT_THAT(journal, ElementsAre("n.create", "n.activate", "n.start", "n.frame"));
    probe.SetEnabled(false);
    world.Frame(kFrame);
    // Disabling the component alone records the same hook as deactivating its node. Being the last
    // entry, it also shows that no frame hook followed.
    EXPECT_EQ(journal.back(), "n.deactivate");
}

// A parked copy: created with every component, activated (and started) only when the
// node is, even when the template leaves its root active.
TEST_F(LifecycleTest, AnInactiveCopyOfATemplateActivatesItsTreeOnlyWhenTheNodeIs) {
    const cw::Template tmpl("copy", [&](cw::Node& root) {
        root.SetActive(true);
        root.AddComponent<Probe>(journal, "root");
        root.CreateChild("child").AddComponent<Probe>(journal, "child");
    });
    cw::Node& copy = world.InstantiateInactive(tmpl);
    world.Frame(kFrame);
    // The inactive copy wins over the SetActive(true) in the template, and the child is held
    // inactive through its root.
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_FALSE(copy.Child(0)->ActiveInHierarchy());
    EXPECT_THAT(journal, ElementsAre("root.create", "child.create"));

    journal.clear();
    copy.SetActive(true);
    world.Frame(kFrame);
    EXPECT_THAT(journal, ElementsAre("root.activate", "child.activate", "root.start", "child.start",
                                     "root.frame", "child.frame"));
}

TEST_F(LifecycleTest, DestroyDuringAWalkIsAppliedAfterThePhaseChildrenFirst) {
    cw::Node& killer = world.CreateNode("killer");
    cw::Node& victim = world.CreateNode("victim");
    cw::Node& victimChild = victim.CreateChild("victimChild");
    auto& k = killer.AddComponent<Probe>(journal, "killer");
    victim.AddComponent<Probe>(journal, "victim");
    victimChild.AddComponent<Probe>(journal, "victimChild");
    // The plain references to the victims dangle once the next frame has destroyed them, so the
    // outcome is read through a weak reference.
    cw::WeakRef<cw::Node> ref(&victim);
    world.Frame(kFrame);
    journal.clear();

    // Captures the victim by reference, so only one more frame may run with this hook set: a
    // second would call Destroy on a node that no longer exists.
    k.onFrame = [&](Probe&) { victim.Destroy(); };
    world.Frame(kFrame);
    // The walk that was under way still reaches the victims; the destruction follows
    // the phase: deactivation parent first, destruction children first.
    EXPECT_THAT(journal, ElementsAre("killer.frame", "victim.frame", "victimChild.frame",
                                     "victim.deactivate", "victimChild.deactivate",
                                     "victimChild.destroy", "victim.destroy"));
    EXPECT_EQ(ref.Get(), nullptr);
    // Of the three nodes only the killer is left; the child went with its parent.
    EXPECT_EQ(world.NodeCount(), 1u);
}

TEST_F(LifecycleTest, ComponentsCreatedDuringAWalkJoinTheNextFrame) {
    cw::Node& spawner = world.CreateNode("spawner");
    auto& s = spawner.AddComponent<Probe>(journal, "spawner");
    world.Frame(kFrame);
    journal.clear();
    bool spawned = false;
    s.onFrame = [&](Probe&) {
        if (spawned) {
            return;
        }
        // Without this flag the second frame would spawn another node and the journal would not
        // match.
        spawned = true;
        cw::Node& made = world.CreateNode("made");
        made.AddComponent<Probe>(journal, "made");
        // Re-parenting during the walk is safe as well.
        made.SetParent(&spawner);
    };
    world.Frame(kFrame);
    world.Frame(kFrame);
    // The new component gets creation, activation and start within the frame that made it, but its
    // first frame hook comes one frame later, after that of its new parent.
    EXPECT_THAT(journal, ElementsAre("spawner.frame", "made.create", "made.activate", "made.start",
                                     "spawner.frame", "made.frame"));
}

TEST_F(LifecycleTest, SceneLoadReplacesTheSceneButKeepsPersistentNodes) {
    cw::WeakRef<cw::Node> sceneNode;
    cw::WeakRef<Probe> sceneProbe;
    RegisterScene(0, "Boot", [&](cw::Scene& scene) {
        cw::Node& keeper = scene.CreateNode("keeper");
        keeper.AddComponent<Probe>(journal, "keeper");
        world.MakePersistent(keeper);
        cw::Node& local = scene.CreateNode("local");
        sceneProbe = &local.AddComponent<Probe>(journal, "local");
        sceneNode = &local;
    });
    RegisterScene(1, "Next", [&](cw::Scene& scene) {
        scene.CreateNode("fresh").AddComponent<Probe>(journal, "fresh");
    });
    std::vector<std::string> loaded;
    world.AddSceneLoaded([&](cw::Scene& scene, cw::LoadMode) { loaded.push_back(scene.Name()); });

    world.LoadSceneAsync("Boot");
    world.Frame(kFrame);
    // Guards the later checks: a reference that was never set would also read empty and let them
    // pass for the wrong reason.
    ASSERT_TRUE(sceneNode);
    journal.clear();

    ASSERT_TRUE(world.LoadSceneAsync(1));
    // The load is asynchronous: nothing changes until the next frame starts.
    EXPECT_TRUE(sceneNode);
    world.Frame(kFrame);
    EXPECT_FALSE(sceneNode);
    EXPECT_FALSE(sceneProbe);
    EXPECT_THAT(loaded, ElementsAre("Boot", "Next"));
    // The old scene is torn down completely before the new one is created. The keeper records
    // nothing but its frame hook, so it was neither deactivated nor started again, and it runs
    // ahead of the new scene's node.
    EXPECT_THAT(journal,
                ElementsAre("local.deactivate", "local.destroy", "fresh.create", "fresh.activate",
                            "fresh.start", "keeper.frame", "fresh.frame"));
    EXPECT_NE(world.PersistentScene().FindRoot("keeper"), nullptr);
    EXPECT_EQ(world.ActiveScene()->Name(), "Next");
    // No scene is registered under 9, so the request is refused through the return value.
    EXPECT_FALSE(world.LoadSceneAsync(9));
}

TEST_F(LifecycleTest, QuitCallsEveryLiveComponentOnce) {
    world.CreateNode("a").AddComponent<Probe>(journal, "a");
    cw::Node& b = world.CreateNode("b");
    // Quitting reaches components on inactive nodes too, so b is expected in the journal although
    // it was never activated.
    b.SetActive(false);
    b.AddComponent<Probe>(journal, "b");
    world.Frame(kFrame);
    journal.clear();
    world.Quit();
    // The second call must add nothing to the journal.
    world.Quit();
    EXPECT_THAT(journal, ElementsAre("a.quit", "b.quit"));
}

} // namespace
