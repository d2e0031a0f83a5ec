// Art nobody registered is an error that names it, never a silent fallback: each request
// a node makes is checked against the registry of its world and reported with the name
// and the node's place; a registry that does not add up stops start-up; and an
// application whose scene asks for an unregistered mesh stops with exit status 2.
#include "platform/render/ArtRegistry.h"

#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The mesh is built from a name alone and never registered here, so a test can ask for art that
// its registry lacks.
cw::SharedMesh MeshNamed(const std::string& name) {
    return std::make_shared<const cw::Mesh>(name);
}

// A registry with a crate, a figure with its parts, one pose and one particle look.
void RegisterSmallArt(cw::ArtRegistry& art) {
    art.meshes.Register("crate", cw::gl::UnitBox());
    // These three names are the ones assigned to art.figure below. They have to match, because
    // Problems() reports a figure that names an unregistered mesh.
    for (const char* part : {"figure", "figure_torso", "figure_limb"}) {
        art.meshes.Register(part, cw::gl::UnitBox());
    }
    art.figure.mesh = "figure";
    art.figure.torsoMesh = "figure_torso";
    art.figure.limbMesh = "figure_limb";
    // "Walk" is the only pose, so an animator state with another name counts as missing. The pose
    // ignores the time it is given, since these tests look only at whether it exists.
    art.poses.Register("Walk", [](double) { return cw::gl::AvatarPose{}; });
    art.particles.Register("dust", cw::gl::ParticleKind{});
}

// Gives each test a world wired to a small valid registry, and collects what the registry reports
// as missing in errors, in the order it arrives.
struct ArtRequests : testing::Test {
    cw::Random random{3};
    cw::World world{random};
    cw::ArtRegistry art;
    std::vector<std::string> errors;

    void SetUp() override {
        RegisterSmallArt(art);
        // Collecting the messages lets one case expect several errors and check their order.
        art.onMissing = [this](const std::string& error) { errors.push_back(error); };
        cw::Services services;
        services.art = &art;
        world.SetServices(services);
    }
};

// All cases share one world, and their nodes stay in it while errors is cleared between them. The
// exact count therefore also fails if an earlier case's request is reported again in a later
// frame.
TEST_F(ArtRequests, EachMissingRegistrationIsReportedWithItsNameAndTheNodeThatAskedForIt) {
    struct Case {
        const char* what;
        std::function<void(cw::World&)> ask;
        // Substrings of each error expected, in order (none: no error).
        std::vector<std::vector<std::string>> expected;
    };
    // The animator sits on "runner" and the figure's mesh on its child "body". A missing pose is
    // expected to name "runner", the node that holds the states, and not "runner/body".
    const auto figureWith = [](cw::World& w, std::vector<std::string> states) {
        cw::Node& runner = w.CreateNode("runner");
        auto& animator = runner.AddComponent<cw::Animator>();
        for (const std::string& state : states) {
            animator.AddState(state, 1.0f, true);
        }
        runner.CreateChild("body").AddComponent<cw::MeshSlot>(MeshNamed("figure"));
    };
    const Case cases[] = {
        {"a registered mesh",
         [](cw::World& w) { w.CreateNode("shelf").AddComponent<cw::MeshSlot>(MeshNamed("crate")); },
         {}},
        {"a mesh nobody registered",
         [](cw::World& w) {
             w.CreateNode("shelf").CreateChild("box").AddComponent<cw::MeshSlot>(MeshNamed("Foo"));
         },
         {{"mesh \"Foo\"", "\"shelf/box\""}}},
        {"a later change to a mesh nobody registered",
         [](cw::World& w) {
             // Starting from a registered mesh means the one expected error must come from the
             // change to "Bar". The slot is emptied again before the frame runs, so the request
             // has to be noticed when it is made, and setting null must add no error.
             auto& slot = w.CreateNode("shelf").AddComponent<cw::MeshSlot>(MeshNamed("crate"));
             slot.SetMesh(MeshNamed("Bar"));
             slot.SetMesh(nullptr);
         },
         {{"mesh \"Bar\"", "\"shelf\""}}},
        {"a particle kind nobody registered",
         [](cw::World& w) {
             w.CreateNode("chimney").CreateChild("fx").AddComponent<cw::ParticleSystem>("smoke");
             // "dust" is registered, so of the two requests only "smoke" may produce an error.
             w.CreateNode("road").AddComponent<cw::ParticleSystem>("dust");
         },
         {{"particle look \"smoke\"", "\"chimney/fx\""}}},
        {"a figure whose animator has a state without a pose",
         [&figureWith](cw::World& w) {
             // Of the three states only "Walk" has a pose, so two errors are expected, "Wave"
             // before "Bow", following the order the states were added.
             figureWith(w, {"Walk", "Wave", "Bow"});
         },
         {{"animation state \"Wave\"", "\"runner\""}, {"animation state \"Bow\"", "\"runner\""}}},
        {"a figure whose every state has a pose",
         [&figureWith](cw::World& w) { figureWith(w, {"Walk"}); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        c.ask(world);
        // Running a frame before counting brings in the errors raised during the frame as well as
        // those raised by the request itself.
        world.Frame(cw::SecondsToTicks(1.0 / 30.0));
        // This must be an ASSERT: the loop below uses the index of each error in c.expected, which
        // would run past its end if there were more errors than expected.
        ASSERT_EQ(errors.size(), c.expected.size());
        for (std::size_t i = 0; i < errors.size(); ++i) {
            for (const std::string& part : c.expected[i]) {
                EXPECT_THAT(errors[i], HasSubstr(part));
            }
        }
    }
}

TEST(ArtRegistryProblems, RegistrationsThatDoNotAddUpAreNamed) {
    struct Case {
        const char* what;
        std::function<void(cw::ArtRegistry&)> spoil;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing wrong", [](cw::ArtRegistry&) {}, {}},
        {"a mesh registered twice",
         [](cw::ArtRegistry& a) { a.meshes.Register("crate", cw::gl::UnitBox()); },
         {"mesh \"crate\" is registered twice"}},
        {"a pose registered twice",
         [](cw::ArtRegistry& a) {
             // The second registration is accepted without an error at the call; the duplicate
             // shows up only when Problems() is asked.
             a.poses.Register("Walk", [](double) { return cw::gl::AvatarPose{}; });
         },
         {"pose of animation state \"Walk\" is registered twice"}},
        {"a particle look registered twice",
         [](cw::ArtRegistry& a) { a.particles.Register("dust", {}); },
         {"particle look \"dust\" is registered twice"}},
        {"a figure part nobody registered",
         [](cw::ArtRegistry& a) { a.figure.limbMesh = "figure_arm"; },
         {"the figure \"figure\" needs the mesh \"figure_arm\""}},
        {"a fallback look nobody registered",
         [](cw::ArtRegistry& a) { a.particles.SetFallback("sparks"); },
         {"the fallback particle look \"sparks\" is not registered"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a fresh, valid registry, so the problems found come from its own change
        // alone. The "nothing wrong" case proves that the starting point has none.
        cw::ArtRegistry art;
        RegisterSmallArt(art);
        c.spoil(art);
        const std::vector<std::string> problems = art.Problems();
        ASSERT_EQ(problems.size(), c.expected.size());
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_THAT(problems[i], HasSubstr(c.expected[i]));
        }
    }
}

// An application of one scene whose node "shelf/box" shows the given mesh.
struct ArtApplication {
    // A whole application run in a temporary data directory, with its log captured. The capture
    // belongs to this struct and not to Run(), so the messages can still be counted after the
    // application is gone.
    cwtest::TempDir dir;
    cw::AppOptions options;
    cw::GameDefinition game;
    cw::LogCapture log;

    ArtApplication(std::function<void(cw::ArtRegistry&)> registerArt, std::string mesh) {
        options.headless = true;
        options.fast = true;
        // The frame limit ends a run in which nothing goes wrong; the registered "crate" case
        // relies on it to finish with status 0.
        options.frames = 10;
        options.dataDir = dir.Path();
        options.analytics = false;
        game.registerArt = std::move(registerArt);
        // The name is captured by value here and again in the scene's builder, because both run
        // after the constructor has returned and its parameter no longer exists.
        game.setup = [mesh](cw::Application& app) {
            app.GetWorld().RegisterScene(
                {0, "Only", [mesh](cw::Scene& scene) {
                     scene.CreateNode("shelf").CreateChild("box").AddComponent<cw::MeshSlot>(
                         MeshNamed(mesh));
                 }});
        };
    }
    // The exit status of the whole run (start-up's when it stops there).
    int Run() {
        cw::Application app(options);
        // A value from Initialize is an exit status that ends the run at once; only an empty
        // result leads on to Run().
        if (auto code = app.Initialize(game)) {
            return *code;
        }
        return app.Run();
    }
};

TEST(ArtStartUp, AGameWhoseArtDoesNotAddUpDoesNotStart) {
    ArtApplication run(
        [](cw::ArtRegistry& art) {
            RegisterSmallArt(art);
            // RegisterSmallArt has already added "crate", so this is the duplicate. The scene's
            // own mesh is registered, which leaves the duplicate as the only reason to stop.
            art.meshes.Register("crate", cw::gl::UnitBox());
        },
        "crate");
    EXPECT_EQ(run.Run(), 2);
    EXPECT_EQ(run.log.CountContaining(cw::LogLevel::Error, "mesh \"crate\" is registered twice"),
              1);
}

TEST(ArtStartUp, ASceneAskingForAMeshNobodyRegisteredStopsTheGameWithItsName) {
    // The registry itself is valid, so start-up has nothing to object to and status 2 must come
    // from the scene's request for "Foo".
    ArtApplication missing(RegisterSmallArt, "Foo");
    EXPECT_EQ(missing.Run(), 2);
    EXPECT_EQ(missing.log.CountContaining(cw::LogLevel::Error,
                                          "no mesh \"Foo\" is registered (asked for by node "
                                          "\"shelf/box\")"),
              1);

    // The same application with a registered mesh is the control: it shows that the status and the
    // error above are due to the mesh name alone. Searching for just "registered" covers the
    // wording of both the missing and the duplicate errors.
    ArtApplication registered(RegisterSmallArt, "crate");
    EXPECT_EQ(registered.Run(), 0);
    EXPECT_EQ(registered.log.CountContaining(cw::LogLevel::Error, "registered"), 0);
}

} // namespace
