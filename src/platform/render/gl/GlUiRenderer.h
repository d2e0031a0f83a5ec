#pragma once

// Draws the UI of a world over the 3D frame: every active cw::Canvas of the active scene,
// then of the persistent scene, fitted to the drawable size, in drawing order, with
// the glyph atlas for text and one cached texture per sprite. Elements are batched so
// that a draw call is made only where the texture changes.
//
// Draw leaves blending on (premultiplied alpha), depth test and face culling off, and
// its program, vertex array and texture unbound.
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/render/gl/SceneCollector.h"
#include "platform/render/gl/ui/SpriteTextureCache.h"
#include "platform/render/gl/ui/UiBatch.h"
#include "platform/render/gl/ui/UiCanvasPainter.h"
#include "platform/render/gl/ui/UiShader.h"
#include "platform/runtime/StructureStamp.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cw {

class Canvas;
class Scene;
class World;

class GlUiRenderer {
public:
    // dialect: the GLSL the program is built for (ES for phones).
    explicit GlUiRenderer(gl::GlslDialect dialect = gl::GlslDialect::Desktop330);
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;
    // Frees the GL objects (the context must still be current).
    ~GlUiRenderer();

    // Builds the program and buffers with the GL context current; the atlas (loaded and
    // uploaded) must outlive the drawer. An error text when drawing cannot work.
    std::optional<std::string> Initialize(GlyphAtlas& atlas);
    // Draws every active canvas at width x height pixels.
    void Draw(World& world, int width, int height);
    // Takes the canvases from the collector (collected from world this frame) when the
    // world's structure changed, so Draw needs no search of its own.
    void Refresh(const gl::SceneCollector& collector, const World& world);
    // Draws one glyph quad far smaller than a pixel with the atlas, in the state Draw uses,
    // so that the software renderer compiles the pass's shader variant for the atlas
    // before a frame needs it (each kind of sprite texture still compiles its own when a
    // frame first draws one).
    void WarmUp(int width, int height);
    // Draw calls made by the last Draw.
    int DrawCalls() const { return drawCalls_; }
    // Sprite textures uploaded since Initialize.
    int SpriteUploads() const { return sprites_.Uploads(); }

private:
    // The canvases of a scene that are not inside another canvas.
    void CollectCanvases(const Scene& scene);
    // Lists the sprites of the collected canvases that have no texture yet.
    void QueueSprites();
    // After a frame's drawing: paints and uploads sprites of hidden images found when the
    // canvases were collected (a scene loaded or changed), for a couple of milliseconds a
    // frame, so that a screen or a panel that opens later does not paint its pictures in
    // its first frame.
    void UploadHiddenSprites();
    void Submit(int width, int height);

    gl::GlslDialect dialect_;
    GlyphAtlas* atlas_ = nullptr;
    gl::GlProgram program_;
    unsigned int vao_ = 0;
    unsigned int vbo_ = 0;
    std::size_t vboCapacity_ = 0;
    SpriteTextureCache sprites_;
    std::unique_ptr<UiCanvasPainter> painter_;
    UiBatch batch_;
    // The canvases found at a world structure version (searching every node each frame
    // would cost more than drawing).
    std::vector<WeakRef<Canvas>> canvases_;
    StructureStamp canvasStamp_;
    // Sprites of the collected canvases still without a texture, the next one last.
    std::vector<std::weak_ptr<const Sprite>> spritesToUpload_;
    int drawCalls_ = 0;
};

} // namespace cw
