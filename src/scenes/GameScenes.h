#pragma once

// The game's scenes, as authored data: the boot scene (0) with the application manager,
// the managers' scene (1) with the game manager, and "GameScene" (2), rebuilt for every
// level, with the level's components. Scene contents are described in GameScenes.cpp.
#include "level/LevelStruct.h"
#include "scenes/ui/UiSprites.h"

#include <memory>
#include <optional>
#include <vector>

namespace cw {
struct GameDefinition;
class Scene;
} // namespace cw

namespace cubeway::scenes {

// Build indices and names of the game's scenes.
inline constexpr int kBootScene = 0;
inline constexpr int kManagersScene = 1;
inline constexpr int kGameScene = 2;
inline constexpr const char* kBootSceneName = "Boot";
inline constexpr const char* kManagersSceneName = "Managers";
inline constexpr const char* kGameSceneName = "GameScene";

// Node names of the camera rig in "GameScene": the root, the main camera (the brain), the
// run's and the level end's virtual cameras.
inline constexpr const char* kCameraRigName = "CameraRig";
inline constexpr const char* kMainCameraName = "MainCamera";
inline constexpr const char* kRunCameraName = "RunCamera";
inline constexpr const char* kLevelEndCameraName = "LevelEndCamera";

// Authored data read at start-up, before the store opens.
struct GameData {
    std::vector<LevelStruct> levels;
    // The UI's generated sprites, drawn once and shared by every level's screens.
    std::shared_ptr<const ui::UiSprites> sprites;
    // Whether the run's visual feedback is made (the game is drawn); a headless run has none.
    bool effects = false;
};

// Builds "GameScene" from the authored data.
void BuildGameScene(cw::Scene& scene, const GameData& data);

// The whole game: its authored data check and its scenes. The run's visual feedback is made
// when the game is drawn, unless `effects` says otherwise (tests of the effects run headless).
cw::GameDefinition CubewayGame(std::optional<bool> effects = std::nullopt);

} // namespace cubeway::scenes
