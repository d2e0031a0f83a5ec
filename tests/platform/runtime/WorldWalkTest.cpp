// The frame walks reach every component whose type has a hook of its own (declared,
// inherited from a class between it and Component, or private), in creation order; and
// the world's structure version tells tree caches when to rebuild.
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;
using Journal = std::vector<std::string>;

// Names itself in the journal from OnFrame.
class Framed : public cw::Component {
public:
    Framed(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
    void OnFrame() override { journal_.push_back(label_ + ".frame"); }

private:
    Journal& journal_;
    std::string label_;
};

// Gets its OnFrame from Framed.
class InheritsFramed final : public Framed {
public:
    using Framed::Framed;
};

// Overrides the physics hook in its private section.
class PrivatePhysics final : public cw::Component {
public:
    PrivatePhysics(Journal& journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}

private:
    void OnPhysicsStep() override { journal_.push_back(label_ + ".physics"); }
    Journal& journal_;
    std::string label_;
};

// Has no per-step hook.
class Quiet final : public cw::Component {};

struct WorldWalkTest : testing::Test {
    Journal journal;
    cw::Random random{5};
    cw::World world{random};
};

TEST_F(WorldWalkTest, HooksOfEveryKindOfDeclarationRunInCreationOrder) {
    world.CreateNode("a").AddComponent<Framed>(journal, "a");
    world.CreateNode("quiet").AddComponent<Quiet>();
    world.CreateNode("b").AddComponent<InheritsFramed>(journal, "b");
    world.CreateNode("c").AddComponent<PrivatePhysics>(journal, "c");
    world.Frame(kFrame);
    EXPECT_THAT(journal, ElementsAre("c.physics", "c.physics", "a.frame", "b.frame"));
}

TEST_F(WorldWalkTest, ReactivatedAndLaterComponentsKeepCreationOrderAfterDestruction) {
    // Destroying components renumbers the registry; the walk lists must stay in creation
    // order and keep each component's hooks (a quiet component created after the
    // renumbering must not take a walked one's place).
    cw::Node& gone = world.CreateNode("gone");
    gone.AddComponent<Quiet>();
    gone.AddComponent<Framed>(journal, "gone");
    cw::Node& a = world.CreateNode("a");
    a.AddComponent<Framed>(journal, "a");
    world.CreateNode("b").AddComponent<Framed>(journal, "b");
    world.Frame(kFrame);
    gone.Destroy();
    a.SetActive(false);
    world.Frame(kFrame);
    world.CreateNode("quiet").AddComponent<Quiet>();
    world.CreateNode("c").AddComponent<Framed>(journal, "c");
    a.SetActive(true);
    journal.clear();
    world.Frame(kFrame);
    EXPECT_THAT(journal, ElementsAre("a.frame", "b.frame", "c.frame"));
}

struct StructureCase {
    const char* name;
    std::function<void(cw::World&, cw::Node& node, cw::Node& other)> change;
    bool changes;
};

TEST_F(WorldWalkTest, StructureVersionChangesWithTheTreeNotWithPosesOrActivity) {
    const StructureCase cases[] = {
        {"new root", [](cw::World& w, cw::Node&, cw::Node&) { w.CreateNode("n"); }, true},
        {"new child", [](cw::World&, cw::Node& n, cw::Node&) { n.CreateChild("c"); }, true},
        {"destroyed",
         [](cw::World& w, cw::Node& n, cw::Node&) {
             n.Destroy();
             w.Frame(kFrame);
         },
         true},
        {"re-parented", [](cw::World&, cw::Node& n, cw::Node& o) { n.SetParent(&o); }, true},
        {"first sibling", [](cw::World&, cw::Node&, cw::Node& o) { o.SetAsFirstSibling(); }, true},
        {"last sibling", [](cw::World&, cw::Node& n, cw::Node&) { n.SetAsLastSibling(); }, true},
        {"re-tagged", [](cw::World&, cw::Node& n, cw::Node&) { n.SetTag("pick"); }, true},
        {"given a component", [](cw::World&, cw::Node& n, cw::Node&) { n.AddComponent<Quiet>(); },
         true},
        {"made persistent", [](cw::World& w, cw::Node& n, cw::Node&) { w.MakePersistent(n); },
         true},
        {"moved",
         [](cw::World&, cw::Node& n, cw::Node&) {
             n.SetPosition({1, 2, 3});
         },
         false},
        {"turned",
         [](cw::World&, cw::Node& n, cw::Node&) {
             n.SetEulerAngles({0, 90, 0});
         },
         false},
        {"deactivated", [](cw::World&, cw::Node& n, cw::Node&) { n.SetActive(false); }, false},
        {"re-layered", [](cw::World&, cw::Node& n, cw::Node&) { n.SetLayer(7); }, false},
        {"a frame", [](cw::World& w, cw::Node&, cw::Node&) { w.Frame(kFrame); }, false},
    };
    for (const StructureCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        cw::Random caseRandom{1};
        cw::World caseWorld{caseRandom};
        caseWorld.RegisterScene({0, "level", [](cw::Scene&) {}});
        caseWorld.LoadSceneAsync(0);
        caseWorld.Frame(kFrame);
        cw::Node& node = caseWorld.CreateNode("node");
        cw::Node& other = caseWorld.CreateNode("other");
        const std::uint64_t before = caseWorld.StructureVersion();
        tc.change(caseWorld, node, other);
        EXPECT_EQ(caseWorld.StructureVersion() != before, tc.changes);
    }
}

} // namespace
