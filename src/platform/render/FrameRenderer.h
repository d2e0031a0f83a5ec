#pragma once

// What draws a world into the window: the windowed backend owns the window and its GL
// context and calls the renderer once per frame, after World::Frame, with the drawable
// size in pixels; then it swaps. Headless runs have no renderer.
#include <optional>
#include <string>

namespace cw {

class World;

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    // Work that needs no GL context (reading fonts, rasterising glyphs), started before
    // the window opens so that it overlaps the window's start-up; it may go on in the
    // background until Initialize, which waits for it.
    virtual void Prepare() {}
    // Called once with the GL context current; an error text when drawing cannot work.
    virtual std::optional<std::string> Initialize() = 0;
    // Draws one frame of the world (3D scene, then the UI) at width x height pixels.
    virtual void Render(World& world, int width, int height) = 0;
    // Draw calls issued by the last Render.
    virtual int DrawCalls() const = 0;
};

} // namespace cw
