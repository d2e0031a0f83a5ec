#pragma once

// The OpenGL 3.3 core renderer of the 3D scene: sky gradient, lit and fogged meshes
// (instanced per mesh), blob shadows under cubes and the runner, transparent meshes
// back to front, text labels, then the UI on top.
#include "platform/render/FrameRenderer.h"

#include <memory>

namespace cw {

struct ArtRegistry;

// A new GL renderer drawing the game's registered art (a null registry: none, every mesh a
// unit box); Initialize it with the GL context current, and destroy it while that context
// is still current (it frees its GL objects).
std::unique_ptr<FrameRenderer> MakeGlRenderer(std::shared_ptr<const ArtRegistry> art);

} // namespace cw
