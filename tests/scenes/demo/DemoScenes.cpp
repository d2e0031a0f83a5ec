/*
 * Runs an endless tour of three scenes and records what happens on the way. The boot scene creates
 * a director, which makes itself persistent and loads the arena; 3.5 s later a delayed call loads
 * the end scene, and a checker there returns to the arena after another second. The other
 * components look the director up by name in the persistent scene and append to its report, so one
 * report spans successive loads. Each load is logged and clears leftover tweens and delayed calls
 * before the next hop is scheduled, so that order matters.
 */
#include "scenes/demo/DemoScenes.h"

#include "platform/app/Application.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/store/Store.h"
#include "platform/tween/TweenManager.h"

namespace demo {
namespace {

const cw::Logger& Log() {
    return cw::GetLogger("demo");
}

DemoDirector* FindDirector(cw::World& world) {
    // The director is found here only once its OnCreate has moved it to the persistent scene.
    // Callers treat null as having no report to write to and carry on.
    cw::Node* node = world.PersistentScene().FindRoot("Director");
    return node ? node->GetComponent<DemoDirector>() : nullptr;
}

} // namespace

// The box that runs along +z through the gates of the arena.
class DemoRunner final : public cw::Component {
public:
    void OnCreate() override { Note("create"); }
    void OnActivate() override { Note("activate"); }
    void OnStart() override {
        Note("start");
        // Linear easing gives a constant 10 units per second, so the gates at z 10, 15, 20 and 25
        // are met at about 1, 1.5, 2 and 2.5 s. The ticker relies on these times.
        GetWorld().Tweens().MoveZ(GetNode(), 30.0f, 3.0f).SetEase(cw::Ease::Linear);
        StartRoutine(Ticker());
    }
    void OnDeactivate() override { Note("deactivate"); }
    void OnDestroy() override { Note("destroy"); }
    void OnContactBegin(cw::Node& other) override { Contact("begin:" + other.Name()); }
    void OnContactEnd(cw::Node& other) override { Contact("end:" + other.Name()); }

private:
    cw::Routine Ticker() {
        // Tick n comes about n * 0.5 s after the start. The loop has no exit, so ticks are still
        // counted after the two gate switches.
        for (int tick = 1;; ++tick) {
            co_await cw::WaitSeconds{0.5f};
            if (DemoDirector* d = FindDirector(GetWorld())) {
                ++d->report.routineTicks;
            }
            cw::Scene& scene = GetNode().GetScene();
            if (tick == 2) {
                // At 1 s: switch gate C off before the runner reaches it (at 2 s).
                scene.Find("GateC")->GetComponent<cw::BoxCollider>()->SetEnabled(false);
            } else if (tick == 3) {
                // At 1.5 s: bring gate D onto a layer the runner meets (reached at 2.5 s).
                scene.Find("GateD")->SetLayer(0);
            }
        }
    }
    void Note(const std::string& hook) {
        if (DemoDirector* d = FindDirector(GetWorld())) {
            d->report.runnerHooks.push_back(hook);
        }
    }
    void Contact(const std::string& what) {
        if (DemoDirector* d = FindDirector(GetWorld())) {
            d->report.contacts.push_back(what);
        }
    }
};

namespace {

void BuildBoot(cw::Scene& scene) {
    scene.CreateNode("Director").AddComponent<DemoDirector>();
}

void AddGate(cw::Scene& scene, const char* name, float z, int layer) {
    cw::Node& gate = scene.CreateNode(name);
    gate.SetPosition({0.0f, 0.0f, z});
    gate.SetLayer(layer);
    gate.AddComponent<cw::BoxCollider>(cw::Vec3{4.0f, 2.0f, 0.5f});
}

void BuildArena(cw::Scene& scene) {
    cw::Node& runner = scene.CreateNode("Runner");
    runner.AddComponent<cw::BoxCollider>(cw::Vec3{1.0f});
    auto& component = runner.AddComponent<DemoRunner>();
    AddGate(scene, "GateA", 10.0f, 0);
    AddGate(scene, "GateB", 15.0f, kHiddenLayer);
    AddGate(scene, "GateC", 20.0f, 0);
    AddGate(scene, "GateD", 25.0f, kHiddenLayer);
    // The director outlives the arena, so it gets weak references, which DemoCheck expects to read
    // empty in the end scene. A second visit overwrites them with the new runner.
    if (DemoDirector* d = FindDirector(runner.GetWorld())) {
        d->runnerNode = &runner;
        d->runner = &component;
    }
}

// Reports what survived the reload, then goes back to the arena.
class DemoCheck final : public cw::Component {
public:
    void OnStart() override {
        if (DemoDirector* d = FindDirector(GetWorld())) {
            d->report.arenaRefsEmpty.push_back(!d->runnerNode && !d->runner);
        }
        GetWorld().Tweens().DelayedCall(
            1.0f, [&world = GetWorld()] { world.LoadSceneAsync(kArenaScene); });
    }
};

void BuildEnd(cw::Scene& scene) {
    scene.CreateNode("Checker").AddComponent<DemoCheck>();
}

} // namespace

void DemoDirector::OnCreate() {
    cw::World& world = GetWorld();
    // Must happen before OnStart loads the arena, or the director would go away with the boot
    // scene.
    world.MakePersistent(GetNode());
    world.Physics().SetLayerCollision(0, kHiddenLayer, false);
    sceneLoadedId_ = world.AddSceneLoaded(
        [this](cw::Scene& scene, cw::LoadMode) { OnSceneLoaded(scene.Name()); });
    // Without a store, report.runs stays 0; with a stored count of 4 it becomes 5.
    if (cw::Store* store = world.GetServices().store) {
        report.runs = store->GetInt("demo_runs") + 1;
        store->SetInt("demo_runs", report.runs);
        store->Save();
    }
}

void DemoDirector::OnStart() {
    GetWorld().LoadSceneAsync(kArenaScene);
}

void DemoDirector::OnSceneLoaded(const std::string& name) {
    cw::TweenManager& tweens = GetWorld().Tweens();
    report.scenesLoaded.push_back(name);
    // Like the game: nothing of the previous scene's tweens and delayed calls lives on.
    tweens.KillAll();
    // Counted before the calls below are scheduled; otherwise the arena's entry would include
    // those two.
    report.aliveAfterKill.push_back(tweens.LiveTweenCount() + tweens.LiveDelayedCallCount());
    if (name == "DemoArena") {
        cw::World& world = GetWorld();
        // The 3.5 s leave room for the whole 3 s run, gate D at 2.5 s included.
        tweens.DelayedCall(3.5f, [&world] { world.LoadSceneAsync(kEndScene); });
        // Far in the future: the kill at the next load must stop it.
        tweens.DelayedCall(30.0f, [this] { report.staleCallFired = true; });
    }
}

void DemoDirector::OnDestroy() {
    // The callback captures this, so it must not outlive the director.
    GetWorld().RemoveSceneLoaded(sceneLoadedId_);
}

void DemoDirector::OnQuit() {
    Log().Info("demo: run {}, {} scene loads, {} contacts, {} routine ticks", report.runs,
               report.scenesLoaded.size(), report.contacts.size(), report.routineTicks);
}

cw::GameDefinition DemoGame() {
    cw::GameDefinition game;
    game.setup = [](cw::Application& app) {
        cw::World& world = app.GetWorld();
        world.RegisterScene({kBootScene, "DemoBoot", BuildBoot});
        world.RegisterScene({kArenaScene, "DemoArena", BuildArena});
        world.RegisterScene({kEndScene, "DemoEnd", BuildEnd});
    };
    game.firstScene = kBootScene;
    return game;
}

} // namespace demo
