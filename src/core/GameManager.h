#pragma once

// The persistent single instance that runs each level: it builds the player model at
// boot, places the level when the game scene has loaded, starts the run on a tap,
// completes the level at the ladder and reloads the game scene for the next level. It
// also sends the analytics events.
//
// Its references to the game scene's components are weak: they read empty once a reload
// has destroyed the scene, until the new scene's components register again.
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace cw {
class Scene;
enum class LoadMode;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines

class GUIManager;
class LevelGenerator;
class Model;
class Player;
class StackManager;

class GameManager final : public cw::Component {
public:
    // Build index and name of the game scene.
    static constexpr int kGameSceneIndex = 2;
    static constexpr const char* kGameSceneName = "GameScene";

    // The single instance (empty before the first GameManager is created).
    static inline cw::WeakRef<GameManager> instance;
    // Declared; never set or read (the level number lives in the model).
    static inline std::int32_t level = 0;

    // True from the moment a level is placed; false after GoNextLevel or
    // ResetInitialParams. The swipe input starts a run from a touch only while false.
    bool hasGameStarted = false;
    // The player model, built at start-up and kept for the whole run.
    std::unique_ptr<Model> model;
    // The current game scene's avatar, level generator, screens and stack manager.
    cw::WeakRef<Player> player;
    cw::WeakRef<LevelGenerator> levelGenerator;
    cw::WeakRef<GUIManager> gUIManager;
    cw::WeakRef<StackManager> stackManager;
    // The cube that starts every run in front of the avatar; copied from the generator.
    cw::WeakRef<qv::tarn::globalDefines::StackObject> firstCube;
    // A test tool (the --end-degree option): when set, every level ends at this success
    // degree (1 to 11) whatever was banked. Empty in play.
    std::optional<std::int32_t> endDegree;
    // A test tool (the --start-level option): a new save (no stored level) starts at this
    // level instead of 1. A save that already holds a level keeps it. Empty in play.
    std::optional<std::int32_t> startLevel;

    GameManager();
    ~GameManager() override;

    // ---- properties ---------------------------------------------------------------------
    // The calculator's total for this level; setting it also writes the model's point.
    std::int32_t Point() const { return point_; }
    void SetPoint(std::int32_t value);
    // Registrations of the game scene's components.
    void SetPlayer(Player* value);
    // Also copies the generator's first cube.
    void SetLevelGenerator(LevelGenerator* value);
    // Also hands the model to the screens.
    void SetGUIManager(GUIManager* value);
    // Also gives the stack manager the avatar's animation controller.
    void SetStackManager(StackManager* value);

    // ---- hooks and operations ---------------------------------------------------------------
    void OnCreate() override;
    void OnQuit() override;
    void OnDestroy() override;
    // Builds a new model from the key-value store.
    void GetModelData();
    // Loads the game scene asynchronously.
    void StartLevel();
    // Scene-loaded handler: kills every tween and places the level 0.05 s later.
    void OnSceneLoaded(cw::Scene& scene, cw::LoadMode mode);
    // Main screen and level layout.
    void PlaceLevel();
    // Starts the run.
    void OnTapToPlay();
    // The avatar entered the level end: the cameras switch.
    void OnLevelEnd();
    // The avatar reached the ladder: degree, climb, pay, analytics.
    void CompleteLevel();
    // A claim button: store level and money, reload the game scene.
    void GoNextLevel();
    // Sets hasGameStarted to false. No component calls it.
    void ResetInitialParams() { hasGameStarted = false; }

private:
    std::int32_t point_ = 0;
    int sceneLoadedId_ = 0;
    bool inert_ = false;
};
