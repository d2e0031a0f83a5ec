#pragma once

// The OpenGL 3.3 core renderer of the 3D scene: lit and fogged opaque meshes (instanced
// per mesh), the sky gradient behind them (drawn after them with the depth test, so
// only what they leave uncovered is shaded), blob shadows under cubes and the runner,
// text labels, transparent meshes back to front, particles, then the UI on top. Each
// pass is drawn once before a frame first needs it, so that the driver's shader
// variants exist by then: the main screen's passes at Initialize, blob shadows and
// particles in the first frames after the first screen is up (before they are drawn),
// and whatever is left before a new scene's first frame.
#include "platform/render/FrameRenderer.h"

#include <memory>

namespace cw {

struct ArtRegistry;
class StartupTimeline;

// A new GL renderer drawing the game's registered art (a null registry: none, every mesh a
// unit box); Initialize it with the GL context current, and destroy it while that context
// is still current (it frees its GL objects).
// The steps of its Initialize go into timeline when one is given.
std::unique_ptr<FrameRenderer> MakeGlRenderer(std::shared_ptr<const ArtRegistry> art,
                                              StartupTimeline* timeline = nullptr);

} // namespace cw
