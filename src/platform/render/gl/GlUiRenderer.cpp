/*
 * Batches the UI into textured triangles and draws them over the frame. The canvas list is rebuilt
 * only when the world's structure stamp no longer matches, in Refresh from a collector's result or
 * else in Draw by a search. Draw has the painter fill the batch canvas by canvas, Submit sends it
 * to GL, and a short time budget then goes to textures of sprites not drawn yet. Initialize must
 * succeed first, as it makes the program, buffers and painter.
 */
#include "platform/render/gl/GlUiRenderer.h"

#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>

namespace cw {
namespace {

// Goes depth first in child order, which fixes the order in which canvases are painted. Whether a
// canvas is active is not asked here but in Draw, each frame.
void CollectUnder(Node& node, std::vector<WeakRef<Canvas>>& out) {
    if (auto* canvas = node.GetComponent<Canvas>()) {
        // A canvas inside another is drawn as part of the outer one's tree.
        out.emplace_back(canvas);
        return;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        CollectUnder(*node.Child(i), out);
    }
}

// The sprites in node's subtree, shown or not, that have no texture yet.
void CollectSpritesUnder(const Node& node, const SpriteTextureCache& sprites,
                         std::vector<std::weak_ptr<const Sprite>>& out) {
    if (const auto* image = node.GetComponent<Image>()) {
        if (const SharedSprite& sprite = image->GetSprite(); sprite && !sprites.Holds(*sprite)) {
            // Held weakly, so the queue keeps no sprite alive. A sprite shared by two images can
            // be listed twice; UploadHiddenSprites drops the second entry.
            out.emplace_back(sprite);
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        CollectSpritesUnder(*node.Child(i), sprites, out);
    }
}

// Time a frame spends on sprites it does not show (at least one is uploaded per frame).
constexpr double kSpriteMillisecondsPerFrame = 2.0;

} // namespace

GlUiRenderer::GlUiRenderer(gl::GlslDialect dialect) : dialect_(dialect) {}

GlUiRenderer::~GlUiRenderer() {
    if (vbo_ != 0) {
        glDeleteBuffers(1, &vbo_);
    }
    if (vao_ != 0) {
        glDeleteVertexArrays(1, &vao_);
    }
}

std::optional<std::string> GlUiRenderer::Initialize(GlyphAtlas& atlas) {
    if (atlas.Texture() == 0) {
        return "UI drawer: the glyph atlas has no texture (call GlyphAtlas::Initialize first)";
    }
    atlas_ = &atlas;
    if (auto error = BuildUiProgram(dialect_, program_)) {
        return error;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    // Each attribute pointer records the buffer bound at this moment, so the vertex array still
    // reads from vbo_ after the unbinding below.
    const auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attribute(UiShaderLocations::kPosition, 2, offsetof(UiVertex, position));
    attribute(UiShaderLocations::kUv, 2, offsetof(UiVertex, uv));
    attribute(UiShaderLocations::kColor, 4, offsetof(UiVertex, color));
    attribute(UiShaderLocations::kBlur, 1, offsetof(UiVertex, blur));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The callback uses sprites_, which is declared before painter_ and so destroyed after it.
    painter_ = std::make_unique<UiCanvasPainter>(
        atlas, [this](const SharedSprite& sprite) { return sprites_.TextureFor(sprite); });
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        return "UI drawer: GL error while creating its buffers";
    }
    return std::nullopt;
}

void GlUiRenderer::CollectCanvases(const Scene& scene) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        CollectUnder(*scene.Root(i), canvases_);
    }
}

void GlUiRenderer::Draw(World& world, int width, int height) {
    drawCalls_ = 0;
    if (painter_ == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // After a Refresh for this structure the stamp matches and the search is skipped. In the
    // search the persistent scene comes second, so its canvases are painted on top.
    if (!canvasStamp_.Matches(world)) {
        canvases_.clear();
        if (const Scene* active = world.ActiveScene()) {
            CollectCanvases(*active);
        }
        CollectCanvases(world.PersistentScene());
        canvasStamp_.Take(world);
        QueueSprites();
    }
    sprites_.Prune();
    batch_.Clear();
    for (const WeakRef<Canvas>& ref : canvases_) {
        // A listed canvas may be gone by now. A hidden one stays listed, so showing it again needs
        // no new search.
        Canvas* canvas = ref.Get();
        if (canvas != nullptr && canvas->IsActiveAndEnabled()) {
            painter_->Paint(*canvas, width, height, batch_);
        }
    }
    Submit(width, height);
    // Comes last, so sprites the painter has just asked for already have textures and cost none of
    // the budget.
    UploadHiddenSprites();
}

void GlUiRenderer::Refresh(const gl::SceneCollector& collector, const World& world) {
    if (canvasStamp_.Matches(world)) {
        return;
    }
    canvases_.assign(collector.Canvases().begin(), collector.Canvases().end());
    canvasStamp_.Take(world);
    QueueSprites();
}

void GlUiRenderer::QueueSprites() {
    spritesToUpload_.clear();
    for (const WeakRef<Canvas>& ref : canvases_) {
        if (const Canvas* canvas = ref.Get()) {
            CollectSpritesUnder(canvas->GetNode(), sprites_, spritesToUpload_);
        }
    }
    // Uploaded in the order they were found (the tree order of each canvas).
    std::reverse(spritesToUpload_.begin(), spritesToUpload_.end());
}

void GlUiRenderer::UploadHiddenSprites() {
    if (spritesToUpload_.empty()) {
        return;
    }
    // The frame goes to the rasteriser first, so the painting below runs beside its
    // drawing instead of before it.
    glFlush();
    const auto begin = std::chrono::steady_clock::now();
    while (!spritesToUpload_.empty()) {
        const SharedSprite sprite = spritesToUpload_.back().lock();
        spritesToUpload_.pop_back();
        if (!sprite || sprites_.Holds(*sprite)) {
            continue;
        }
        sprites_.TextureFor(sprite);
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - begin;
        // Tested after an upload, so even a sprite that takes 3 ms gets through. With uploads of
        // 0.8 ms each, the third reaches 2.4 ms and ends the turn.
        if (spent.count() >= kSpriteMillisecondsPerFrame) {
            break;
        }
    }
}

void GlUiRenderer::WarmUp(int width, int height) {
    batch_.Clear();
    const Vec2 centre{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
    // The quad's colour is zero in all four channels, which premultiplied blending adds as
    // nothing, so the picture stays the same even if a pixel is hit. Needs atlas_, so Initialize
    // comes first.
    batch_.AddQuad(atlas_->Texture(), UiTransform{}, centre, centre + Vec2{1e-4f}, Vec2{0.0f},
                   Vec2{0.0f}, Vec4{0.0f});
    Submit(width, height);
    batch_.Clear();
}

void GlUiRenderer::Submit(int width, int height) {
    const std::vector<UiVertex>& vertices = batch_.Vertices();
    if (vertices.empty()) {
        return;
    }
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    glUniform2f(program_.Uniform("uViewport"), static_cast<float>(width),
                static_cast<float>(height));
    glUniform1i(program_.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices.size() * sizeof(UiVertex);
    if (bytes > vboCapacity_) {
        // Twice the need is allocated, so that slow growth does not reallocate each frame: 10000
        // bytes get 20000, a later 18000 fits, and 20001 grows it to 40002.
        vboCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    // Runs keep the batch's order because later elements blend over earlier ones; sorting them by
    // texture would change the picture.
    for (const UiDrawRun& run : batch_.Runs()) {
        glBindTexture(GL_TEXTURE_2D, run.texture);
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++drawCalls_;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

} // namespace cw
