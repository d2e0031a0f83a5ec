#pragma once

// The game's icon as a scene: a 2048 cube in the default material series with the runner
// pushing it, on a piece of platform under the sky, framed square so that the cube's number
// still reads at 64 px. `cubeway --render-icon SIZE --out FILE` loads it in place of the
// game, lets the pose settle and writes the frame (scripts/make-icons makes every size).
namespace cw {
class Application;
class Scene;
} // namespace cw

namespace cubeway::scenes {

// Name of the icon's scene.
inline constexpr const char* kIconSceneName = "Icon";
// Game seconds the scene runs before the frame is taken: the push pose has blended in.
inline constexpr float kIconSettleSeconds = 0.5f;

// Builds the icon's nodes into scene (camera, ground, cube, runner); the scene quits the
// application kIconSettleSeconds after it starts.
void BuildIconScene(cw::Scene& scene);

// Registers the icon scene under buildIndex (the game's first scene), in place of the game.
void RegisterIconScene(cw::Application& app, int buildIndex);

} // namespace cubeway::scenes
