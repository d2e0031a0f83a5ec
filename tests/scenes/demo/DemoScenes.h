#pragma once

// A small demo scene set that exercises the engine layer (not the game): it loads scenes
// by index, moves a box through triggers with tweens and routines, checks contacts and
// layers, kills every tween at each load, keeps a persistent director across loads and
// counts its runs in the store. Its DemoReport is what the demo tests assert on.
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

#include <string>
#include <vector>

namespace cw {
class Application;
struct GameDefinition;
} // namespace cw

namespace demo {

// Build indices of the demo scenes.
inline constexpr int kBootScene = 0;
inline constexpr int kArenaScene = 1;
inline constexpr int kEndScene = 2;
// Layer of the triggers the runner must not meet.
inline constexpr int kHiddenLayer = 5;

// What the demo saw, in order.
struct DemoReport {
    std::vector<std::string> scenesLoaded;
    std::vector<std::string> runnerHooks;
    std::vector<std::string> contacts;
    // Tweens and delayed calls alive right after the kill at each scene load.
    std::vector<std::size_t> aliveAfterKill;
    // Whether the references into the arena read empty once the end scene had loaded.
    std::vector<bool> arenaRefsEmpty;
    int routineTicks = 0;
    int runs = 0;
    bool staleCallFired = false;
};

class DemoRunner;

// The persistent component that drives the demo and keeps its report.
class DemoDirector final : public cw::Component {
public:
    DemoReport report;
    cw::WeakRef<cw::Node> runnerNode;
    cw::WeakRef<DemoRunner> runner;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnQuit() override;

private:
    void OnSceneLoaded(const std::string& name);
    int sceneLoadedId_ = 0;
};

// The demo's game definition (scenes 0 to 2, first scene 0).
cw::GameDefinition DemoGame();

} // namespace demo
