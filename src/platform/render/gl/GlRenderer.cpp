#include "platform/render/gl/GlRenderer.h"

#include "platform/render/ArtRegistry.h"
#include "platform/render/LabelFit.h"
#include "platform/render/Mesh.h"
#include "platform/render/TextLabel.h"
#include "platform/render/ViewProjection.h"
#include "platform/render/gl/AvatarRig.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlUiRenderer.h"
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/render/gl/ParticleRenderer.h"
#include "platform/render/gl/SceneCollector.h"
#include "platform/render/gl/SceneLook.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/StartupTimeline.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

namespace cw {
namespace {

using gl::GlProgram;
using gl::MeshRole;

// Per-instance data of a mesh draw, in the layout of the mesh shader's i* attributes.
struct Instance {
    std::array<float, 16> model;
    Vec4 base;
    Vec4 edge;
    Vec2 surface;
};

// Per-instance data of a blob shadow: centre and strength, then the half sizes in x, z.
struct ShadowInstance {
    Vec4 place;
    Vec2 shape;
};

struct TextVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
};

// A mesh uploaded to GL, with what culling and shadows need to know of its shape.
struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
    Vec3 centre{0.0f};
    float radius = 0.0f;
    MeshRole role = MeshRole::Plain;
    // The same shape in medium and coarse detail, drawn where the mesh is small on screen
    // (nullptr where that detail saves no triangle over the one before it); owned by the
    // renderer's tables of lighter meshes.
    std::array<GpuMesh*, 2> lighter{};
};

// The lighter details and the radius of a mesh's bounding sphere on screen, in pixels,
// below which each is drawn: there a rounded edge's steps are about a pixel.
constexpr std::array kLighterDetails{gl::MeshDetail::Medium, gl::MeshDetail::Coarse};
constexpr std::array kLighterBelowPixels{64.0f, 32.0f};

// A transparent instance: its distance along the view, its index in the snapshot and the
// mesh it is drawn with.
struct TransparentDraw {
    float depth = 0.0f;
    std::size_t index = 0;
    GpuMesh* mesh = nullptr;
};

// A run of instances of one mesh in the frame's instance buffer.
struct Batch {
    GpuMesh* mesh = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
};

// Six planes (inside where dot(plane, point) + w >= 0) of a view-projection matrix.
struct Frustum {
    std::array<Vec4, 6> planes;

    explicit Frustum(const Mat4& m) {
        auto row = [&m](int i) { return Vec4{m[0][i], m[1][i], m[2][i], m[3][i]}; };
        const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (Vec4& p : planes) {
            p /= glm::length(Vec3{p});
        }
    }
    bool SphereVisible(const Vec3& centre, float radius) const {
        for (const Vec4& p : planes) {
            if (glm::dot(Vec3{p}, centre) + p.w < -radius) {
                return false;
            }
        }
        return true;
    }
};

float MaxScale(const Mat4& model) {
    return std::max(
        {glm::length(Vec3{model[0]}), glm::length(Vec3{model[1]}), glm::length(Vec3{model[2]})});
}

// The world-space box of a mesh's bounds under a transform.
void WorldBounds(const GpuMesh& mesh, const Mat4& model, Vec3& lo, Vec3& hi) {
    lo = Vec3{1e30f};
    hi = Vec3{-1e30f};
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? mesh.boundsMax.x : mesh.boundsMin.x,
                          (i & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                          (i & 4) ? mesh.boundsMax.z : mesh.boundsMin.z};
        const Vec3 p = Vec3{model * Vec4{corner, 1.0f}};
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
}

void SetVec3(GLint location, const Vec3& v) {
    glUniform3f(location, v.x, v.y, v.z);
}

class GlRenderer final : public FrameRenderer {
public:
    GlRenderer(std::shared_ptr<const ArtRegistry> art, StartupTimeline* timeline)
        : art_(std::move(art)), timeline_(timeline), rig_(art_->poses, art_->figure) {}
    ~GlRenderer() override;
    void Prepare() override;
    std::optional<std::string> Initialize() override;
    void Render(World& world, int width, int height) override;
    int DrawCalls() const override { return drawCalls_; }

private:
    struct Ground {
        Vec3 lo;
        Vec3 hi;
    };

    // The camera of a frame and what follows from it.
    struct FrameView {
        Vec3 eye;
        Vec3 forward;
        Vec3 right;
        Vec3 up;
        Mat4 viewProjection;
        Frustum frustum;
        // Pixels on screen per unit of size at a unit's distance along the view.
        float focalPixels;
    };

    // The key of the box the warm-up draws (no game mesh has this name).
    static constexpr const char* kWarmUpMesh = "<renderer warm-up box>";

    FrameView SetUpCamera(int width, int height) const;
    // Sorts the snapshot's meshes into opaque runs per mesh and transparent instances,
    // and gathers the grounds and the shadow casters.
    void SortMeshes(const FrameView& view);
    // Packs the sorted meshes into the instance data and its batches.
    void PackBatches();
    void Pack(const gl::MeshDraw& draw);
    // Every 3D pass: opaque meshes, sky, shadows, labels, transparent meshes, particles.
    void DrawScene(const FrameView& view, int width, int height);
    // The passes the warm-up draws once each, so that their shader variants exist before
    // a frame draws them.
    enum class WarmUpStep { OpaqueAndSky, Ui, Transparent, Shadow, Text, Particles };
    void WarmUp(WarmUpStep step);
    // The box every warm-up step draws, uploaded once.
    GpuMesh& WarmUpBox();
    GpuMesh& MeshFor(const Mesh& mesh);
    // The mesh an instance is drawn with: a lighter copy where it is small on screen.
    static GpuMesh& DrawnMesh(GpuMesh& mesh, const Vec3& centre, float radius,
                              const FrameView& view);
    // After the scene's structure changed: uploads every mesh its nodes hold, drawn now or
    // not, so that a node shown later (a pool cube, the ladder's steps) does not upload in
    // the frame it first appears.
    void UploadHeldMeshes();
    GpuMesh UploadMesh(const gl::MeshGeometry& geometry, MeshRole role);
    void DrawSky(const Mat4& viewProjection, const Vec3& eye);
    void SetMeshUniforms(const Mat4& viewProjection, const Vec3& eye);
    void DrawBatches(const std::vector<Batch>& batches);
    void CollectShadow(const GpuMesh& mesh, const Mat4& model, float alpha);
    void DrawShadows(const Mat4& viewProjection);
    // The glyph quads of the labels in view, into text_.
    void CollectLabels(const FrameView& view);
    void DrawText(const Mat4& viewProjection, const Vec3& eye);
    void Upload(GLuint buffer, const void* data, std::size_t bytes, std::size_t& capacity);
    void Reached(std::string_view step) const;

    const Logger& log_ = GetLogger("render");
    // The game's meshes, poses and particle looks, shared with the application.
    std::shared_ptr<const ArtRegistry> art_;
    // Where the steps of Initialize are recorded (none: not recorded); the application
    // that owns it outlives the renderer.
    StartupTimeline* timeline_;
    gl::SceneLook look_;
    bool ready_ = false;
    int drawCalls_ = 0;
    // The collector's rebuild whose meshes have been uploaded.
    std::uint64_t meshesHeldAt_ = 0;

    GlProgram meshProgram_;
    GlProgram skyProgram_;
    GlProgram shadowProgram_;
    GlProgram textProgram_;

    GLuint skyVao_ = 0;
    GLuint instanceBuffer_ = 0;
    std::size_t instanceCapacity_ = 0;
    GLuint shadowVao_ = 0;
    GLuint shadowQuad_ = 0;
    GLuint shadowBuffer_ = 0;
    std::size_t shadowCapacity_ = 0;
    GLuint textVao_ = 0;
    GLuint textBuffer_ = 0;
    std::size_t textCapacity_ = 0;

    std::unordered_map<std::string, GpuMesh> meshes_;
    // The medium and coarse copies of meshes_ that have them, by the same names.
    std::array<std::unordered_map<std::string, GpuMesh>, kLighterDetails.size()> lighterMeshes_;
    gl::SceneCollector collector_;
    gl::SceneSnapshot snapshot_;
    std::unique_ptr<GlyphAtlas> atlas_;
    // The atlas's glyphs being rasterised on a worker thread (declared after atlas_, so
    // it is waited for before the atlas goes).
    std::future<std::optional<std::string>> atlasLoad_;
    // The atlas's measure, for fitting labels.
    MeasureText measure_;
    std::unique_ptr<GlUiRenderer> ui_;
    gl::AvatarRig rig_;
    std::unique_ptr<gl::ParticleRenderer> particles_;

    // Reused between frames so that drawing allocates nothing once warmed up.
    std::vector<std::vector<std::size_t>> opaqueByMesh_;
    std::vector<GpuMesh*> meshOrder_;
    std::unordered_map<const GpuMesh*, std::size_t> slotOf_;
    std::vector<TransparentDraw> transparent_;
    std::vector<Instance> instances_;
    std::vector<Batch> opaqueBatches_;
    std::vector<Batch> transparentBatches_;
    std::vector<Ground> grounds_;
    std::vector<std::pair<Vec3, Vec3>> casters_;
    std::vector<float> casterAlpha_;
    std::vector<ShadowInstance> shadows_;
    std::vector<GlyphVertex> glyphs_;
    std::vector<TextVertex> text_;
};

GlRenderer::~GlRenderer() {
    if (instanceBuffer_ == 0) {
        // Never initialised (made and prepared, then not used): no GL object, and maybe
        // no GL context, to free them in.
        return;
    }
    for (auto* table : {&meshes_, &lighterMeshes_[0], &lighterMeshes_[1]}) {
        for (auto& [name, mesh] : *table) {
            glDeleteVertexArrays(1, &mesh.vao);
            glDeleteBuffers(1, &mesh.vertexBuffer);
            glDeleteBuffers(1, &mesh.indexBuffer);
        }
    }
    const std::array<GLuint, 4> buffers{instanceBuffer_, shadowQuad_, shadowBuffer_, textBuffer_};
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    const std::array<GLuint, 3> arrays{skyVao_, shadowVao_, textVao_};
    glDeleteVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
}

void GlRenderer::Prepare() {
    if (atlasLoad_.valid()) {
        return;
    }
    atlas_ = std::make_unique<GlyphAtlas>();
    measure_ = atlas_->Measurer();
    atlasLoad_ = std::async(std::launch::async, [atlas = atlas_.get()] { return atlas->Load(); });
}

std::optional<std::string> GlRenderer::Initialize() {
    namespace s = gl::shaders;
    if (auto error = meshProgram_.Build("mesh", s::kMeshVertex, s::kMeshFragment)) {
        return error;
    }
    if (auto error = skyProgram_.Build("sky", s::kSkyVertex, s::kSkyFragment)) {
        return error;
    }
    if (auto error = shadowProgram_.Build("shadow", s::kShadowVertex, s::kShadowFragment)) {
        return error;
    }
    if (auto error = textProgram_.Build("text", s::kTextVertex, s::kTextFragment)) {
        return error;
    }
    Reached("3D programs built");
    Prepare();
    if (auto error = atlasLoad_.get()) {
        return error;
    }
    Reached("glyphs rasterised");
    if (auto error = atlas_->Upload()) {
        return error;
    }
    ui_ = std::make_unique<GlUiRenderer>();
    if (auto error = ui_->Initialize(*atlas_)) {
        return error;
    }
    particles_ = std::make_unique<gl::ParticleRenderer>(art_->particles);
    if (auto error = particles_->Initialize()) {
        return error;
    }
    Reached("UI and particle programs built");

    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &instanceBuffer_);

    // The shadow quad: two triangles over [-1, 1]^2 in x and z.
    static constexpr std::array<float, 12> kQuad{-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &shadowVao_);
    glGenBuffers(1, &shadowQuad_);
    glGenBuffers(1, &shadowBuffer_);
    glBindVertexArray(shadowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                          reinterpret_cast<const void*>(offsetof(ShadowInstance, place)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                          reinterpret_cast<const void*>(offsetof(ShadowInstance, shape)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &textVao_);
    glGenBuffers(1, &textBuffer_);
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<const void*>(offsetof(TextVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<const void*>(offsetof(TextVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<const void*>(offsetof(TextVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Every pass is warmed before the first frame: a pass compiled in a frame of its own
    // (the blob shadows and particles once were, right after the first screen) makes that
    // frame one of the slowest of a run.
    for (const WarmUpStep step : {WarmUpStep::OpaqueAndSky, WarmUpStep::Transparent,
                                  WarmUpStep::Text, WarmUpStep::Shadow, WarmUpStep::Particles}) {
        WarmUp(step);
    }
    WarmUp(WarmUpStep::Ui);
    Reached("first screen's passes warmed up");
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        return fmt::format("3D renderer setup failed: GL error 0x{:04X}", error);
    }
    ready_ = true;
    return std::nullopt;
}

void GlRenderer::Reached(std::string_view step) const {
    if (timeline_ != nullptr) {
        timeline_->Reached(step);
    }
}

GpuMesh& GlRenderer::MeshFor(const Mesh& mesh) {
    const auto found = meshes_.find(mesh.Name());
    if (found != meshes_.end()) {
        return found->second;
    }
    std::optional<gl::MeshGeometry> geometry = art_->meshes.Build(mesh.Name());
    if (!geometry) {
        log_.Warning("no mesh builder for \"{}\": drawing a unit box", mesh.Name());
        geometry = gl::BuildFallbackBox();
    }
    const MeshRole role = art_->meshes.RoleOf(mesh.Name());
    GpuMesh& gpu = meshes_.emplace(mesh.Name(), UploadMesh(*geometry, role)).first->second;
    // Each lighter detail is uploaded where it has fewer triangles than the one before it;
    // elsewhere that one is drawn in its place.
    std::size_t triangles = geometry->TriangleCount();
    GpuMesh* lighter = nullptr;
    for (std::size_t i = 0; i < kLighterDetails.size(); ++i) {
        const std::optional<gl::MeshGeometry> light =
            art_->meshes.Build(mesh.Name(), kLighterDetails[i]);
        if (light && light->TriangleCount() < triangles) {
            triangles = light->TriangleCount();
            lighter =
                &lighterMeshes_[i].emplace(mesh.Name(), UploadMesh(*light, role)).first->second;
        }
        gpu.lighter[i] = lighter;
    }
    return gpu;
}

GpuMesh& GlRenderer::DrawnMesh(GpuMesh& mesh, const Vec3& centre, float radius,
                               const FrameView& view) {
    const float depth = glm::dot(centre - view.eye, view.forward);
    if (depth <= radius) {
        return mesh;
    }
    const float pixels = radius * view.focalPixels / depth;
    GpuMesh* drawn = &mesh;
    for (std::size_t i = 0; i < kLighterDetails.size(); ++i) {
        if (pixels < kLighterBelowPixels[i] && mesh.lighter[i] != nullptr) {
            drawn = mesh.lighter[i];
        }
    }
    return *drawn;
}

void GlRenderer::UploadHeldMeshes() {
    if (collector_.Rebuilds() == meshesHeldAt_) {
        return;
    }
    meshesHeldAt_ = collector_.Rebuilds();
    collector_.ForEachMeshNode([this](Node&, const Mesh& mesh) { MeshFor(mesh); });
}

GpuMesh GlRenderer::UploadMesh(const gl::MeshGeometry& geometry, MeshRole role) {
    GpuMesh gpu;
    gpu.role = role;
    gpu.boundsMin = geometry.BoundsMin();
    gpu.boundsMax = geometry.BoundsMax();
    gpu.centre = (gpu.boundsMin + gpu.boundsMax) * 0.5f;
    gpu.radius = glm::length(gpu.boundsMax - gpu.centre);
    gpu.indexCount = static_cast<GLsizei>(geometry.Indices().size());

    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    const auto& vertices = geometry.Vertices();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(gl::MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(gl::MeshVertex),
                          reinterpret_cast<const void*>(offsetof(gl::MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(gl::MeshVertex),
                          reinterpret_cast<const void*>(offsetof(gl::MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(gl::MeshVertex),
                          reinterpret_cast<const void*>(offsetof(gl::MeshVertex, edge)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    const auto& indices = geometry.Indices();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // The instance attributes read from the frame's instance buffer; their offsets are
    // set per batch (DrawBatches).
    for (GLuint location = 3; location <= 9; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    return gpu;
}

void GlRenderer::Upload(GLuint buffer, const void* data, std::size_t bytes, std::size_t& capacity) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphaning: the driver hands out fresh storage instead of waiting for the GPU.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void GlRenderer::DrawSky(const Mat4& viewProjection, const Vec3& eye) {
    skyProgram_.Use();
    const Mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(skyProgram_.Uniform("uInverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(inverse));
    SetVec3(skyProgram_.Uniform("uCameraPosition"), eye);
    SetVec3(skyProgram_.Uniform("uZenith"), look_.skyZenith);
    SetVec3(skyProgram_.Uniform("uHorizon"), look_.skyHorizon);
    SetVec3(skyProgram_.Uniform("uBelow"), look_.skyBelow);
    glUniform2i(skyProgram_.Uniform("uCells"), gl::shaders::kSkyColumns, gl::shaders::kSkyRows);
    // Behind everything drawn so far: only the pixels the opaque meshes left at the far
    // plane pass the depth test.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, gl::shaders::kSkyVertexCount);
    ++drawCalls_;
}

void GlRenderer::SetMeshUniforms(const Mat4& viewProjection, const Vec3& eye) {
    meshProgram_.Use();
    glUniformMatrix4fv(meshProgram_.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    SetVec3(meshProgram_.Uniform("uCameraPosition"), eye);
    SetVec3(meshProgram_.Uniform("uToLight"), glm::normalize(look_.toLight));
    SetVec3(meshProgram_.Uniform("uLightColor"), look_.lightColor);
    SetVec3(meshProgram_.Uniform("uAmbientSky"), look_.ambientSky);
    SetVec3(meshProgram_.Uniform("uAmbientGround"), look_.ambientGround);
    SetVec3(meshProgram_.Uniform("uFogColor"), look_.skyHorizon);
    // The fog's ramp as a scale and an offset of the distance (see kMeshFragment).
    const float fogScale = 1.0f / (look_.fogEnd - look_.fogStart);
    glUniform2f(meshProgram_.Uniform("uFogRange"), fogScale, -look_.fogStart * fogScale);
}

void GlRenderer::DrawBatches(const std::vector<Batch>& batches) {
    for (const Batch& batch : batches) {
        glBindVertexArray(batch.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const std::size_t base = batch.first * sizeof(Instance);
        for (GLuint column = 0; column < 4; ++column) {
            glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + offsetof(Instance, model) +
                                                                column * 4 * sizeof(float)));
        }
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, base)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, edge)));
        glVertexAttribPointer(9, 2, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, surface)));
        glDrawElementsInstanced(GL_TRIANGLES, batch.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.count));
        ++drawCalls_;
    }
}

void GlRenderer::CollectShadow(const GpuMesh& mesh, const Mat4& model, float alpha) {
    Vec3 lo, hi;
    WorldBounds(mesh, model, lo, hi);
    casters_.emplace_back(lo, hi);
    casterAlpha_.push_back(alpha);
}

void GlRenderer::DrawShadows(const Mat4& viewProjection) {
    shadows_.clear();
    for (std::size_t i = 0; i < casters_.size(); ++i) {
        const auto& [lo, hi] = casters_[i];
        const Vec3 centre = (lo + hi) * 0.5f;
        // The highest walkable top under the caster's centre, not above its foot.
        float ground = -1e30f;
        for (const Ground& g : grounds_) {
            if (centre.x >= g.lo.x && centre.x <= g.hi.x && centre.z >= g.lo.z &&
                centre.z <= g.hi.z && g.hi.y <= lo.y + 0.05f && g.hi.y > ground) {
                ground = g.hi.y;
            }
        }
        if (ground < -1e29f) {
            continue;
        }
        const float height = std::max(lo.y - ground, 0.0f);
        const float fade = 1.0f - std::min(height / look_.shadowFadeHeight, 1.0f);
        if (fade <= 0.0f) {
            continue;
        }
        // Higher casters throw wider, fainter shadows.
        const float spread = 1.6f + 0.4f * (1.0f - fade);
        const Vec2 half{(hi.x - lo.x) * 0.5f * spread, (hi.z - lo.z) * 0.5f * spread};
        shadows_.push_back({Vec4{centre.x, ground + 0.03f, centre.z,
                                 look_.shadowStrength * fade * casterAlpha_[i]},
                            half});
    }
    if (shadows_.empty()) {
        return;
    }
    Upload(shadowBuffer_, shadows_.data(), shadows_.size() * sizeof(ShadowInstance),
           shadowCapacity_);
    shadowProgram_.Use();
    glUniformMatrix4fv(shadowProgram_.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glBindVertexArray(shadowVao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(shadows_.size()));
    ++drawCalls_;
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::CollectLabels(const FrameView& view) {
    const Mat4& viewProjection = view.viewProjection;
    const Vec3& eye = view.eye;
    const Frustum& frustum = view.frustum;
    text_.clear();
    TextLayout layout;
    layout.align = TextAlign::Center;
    layout.vertical = TextVertical::CapMiddle;
    layout.bold = true;
    const float capRatio = atlas_->CapHeightRatio(true);
    for (const gl::LabelDraw& draw : snapshot_.labels) {
        const TextLabel& label = *draw.label;
        const Vec3 origin{draw.model[3]};
        // Culled at the label's own size, the largest it is drawn at, before fitting.
        const float reach = static_cast<float>(label.Text().size()) * label.Size() / capRatio;
        if (label.Text().empty() || glm::distance(origin, eye) > look_.fogEnd ||
            !frustum.SphereVisible(origin, reach * MaxScale(draw.model))) {
            continue;
        }
        layout.lineHeight =
            LabelFit::DrawnSize(label, capRatio, measure_, draw.model, viewProjection) / capRatio;
        glyphs_.clear();
        atlas_->AppendText(glyphs_, label.Text(), Vec2{0.0f}, layout);
        const Vec4 color = label.Color();
        for (const GlyphVertex& g : glyphs_) {
            // The label faces +z: a reader in front of it looks along -z, so the text's
            // rightward axis is the node's -x.
            const Vec4 world = draw.model * Vec4{-g.position.x, g.position.y, 0.0f, 1.0f};
            text_.push_back({Vec3{world}, g.uv, color});
        }
    }
}

void GlRenderer::DrawText(const Mat4& viewProjection, const Vec3& eye) {
    if (text_.empty()) {
        return;
    }
    Upload(textBuffer_, text_.data(), text_.size() * sizeof(TextVertex), textCapacity_);
    textProgram_.Use();
    glUniformMatrix4fv(textProgram_.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    SetVec3(textProgram_.Uniform("uCameraPosition"), eye);
    SetVec3(textProgram_.Uniform("uFogColor"), look_.skyHorizon);
    glUniform2f(textProgram_.Uniform("uFogRange"), look_.fogStart, look_.fogEnd);
    glUniform1i(textProgram_.Uniform("uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_->Texture());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(textVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(text_.size()));
    ++drawCalls_;
    glDisable(GL_POLYGON_OFFSET_FILL);
}

GlRenderer::FrameView GlRenderer::SetUpCamera(int width, int height) const {
    CameraView camera;
    if (snapshot_.camera) {
        camera = *snapshot_.camera;
    } else {
        camera.position = {0.0f, 8.0f, -14.0f};
        camera.rotation = EulerDegrees({25.0f, 0.0f, 0.0f});
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Mat4 viewProjection = ViewProjection(camera, aspect, look_.nearPlane, look_.farPlane);
    const float focalPixels =
        0.5f * static_cast<float>(height) / std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    return FrameView{camera.position,
                     camera.rotation * kForward,
                     camera.rotation * kRight,
                     camera.rotation * kUp,
                     viewProjection,
                     Frustum(viewProjection),
                     focalPixels};
}

void GlRenderer::SortMeshes(const FrameView& view) {
    instances_.clear();
    transparent_.clear();
    grounds_.clear();
    casters_.clear();
    casterAlpha_.clear();
    for (auto& list : opaqueByMesh_) {
        list.clear();
    }
    meshOrder_.clear();
    slotOf_.clear();
    for (std::size_t i = 0; i < snapshot_.meshes.size(); ++i) {
        const gl::MeshDraw& draw = snapshot_.meshes[i];
        GpuMesh& mesh = MeshFor(*draw.mesh);
        if (mesh.role == MeshRole::Ground) {
            Vec3 lo, hi;
            WorldBounds(mesh, draw.model, lo, hi);
            grounds_.push_back({lo, hi});
        }
        if (draw.base.w <= 0.0f) {
            continue;
        }
        if (mesh.role == MeshRole::Cube || mesh.role == MeshRole::Avatar) {
            CollectShadow(mesh, draw.model, draw.base.w);
        }
        const Vec3 centre{draw.model * Vec4{mesh.centre, 1.0f}};
        const float radius = mesh.radius * MaxScale(draw.model);
        if (!view.frustum.SphereVisible(centre, radius)) {
            continue;
        }
        GpuMesh& drawn = DrawnMesh(mesh, centre, radius, view);
        if (draw.base.w < 1.0f) {
            transparent_.push_back({glm::dot(centre - view.eye, view.forward), i, &drawn});
            continue;
        }
        auto [it, fresh] = slotOf_.try_emplace(&drawn, meshOrder_.size());
        if (fresh) {
            meshOrder_.push_back(&drawn);
            if (opaqueByMesh_.size() < meshOrder_.size()) {
                opaqueByMesh_.emplace_back();
            }
        }
        opaqueByMesh_[it->second].push_back(i);
    }
}

void GlRenderer::Pack(const gl::MeshDraw& draw) {
    Instance instance;
    std::copy_n(glm::value_ptr(draw.model), 16, instance.model.begin());
    instance.base = draw.base;
    instance.edge = draw.edge;
    instance.surface = {draw.gloss, draw.emission};
    instances_.push_back(instance);
}

void GlRenderer::PackBatches() {
    opaqueBatches_.clear();
    for (std::size_t slot = 0; slot < meshOrder_.size(); ++slot) {
        opaqueBatches_.push_back({meshOrder_[slot], instances_.size(), opaqueByMesh_[slot].size()});
        for (std::size_t index : opaqueByMesh_[slot]) {
            Pack(snapshot_.meshes[index]);
        }
    }
    // Farthest first; neighbours of the same mesh share one draw.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const TransparentDraw& a, const TransparentDraw& b) { return a.depth > b.depth; });
    transparentBatches_.clear();
    for (const TransparentDraw& draw : transparent_) {
        if (transparentBatches_.empty() || transparentBatches_.back().mesh != draw.mesh) {
            transparentBatches_.push_back({draw.mesh, instances_.size(), 0});
        }
        ++transparentBatches_.back().count;
        Pack(snapshot_.meshes[draw.index]);
    }
}

void GlRenderer::DrawScene(const FrameView& view, int width, int height) {
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(look_.skyHorizon.x, look_.skyHorizon.y, look_.skyHorizon.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    if (!instances_.empty()) {
        Upload(instanceBuffer_, instances_.data(), instances_.size() * sizeof(Instance),
               instanceCapacity_);
    }

    // Opaque meshes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Outward faces wind counter-clockwise in the left-handed world, which the left-handed
    // view and projection turn into clockwise on screen.
    glFrontFace(GL_CW);
    SetMeshUniforms(view.viewProjection, view.eye);
    DrawBatches(opaqueBatches_);
    // The sky after the opaque meshes and before anything blended over it.
    DrawSky(view.viewProjection, view.eye);

    DrawShadows(view.viewProjection);
    CollectLabels(view);
    DrawText(view.viewProjection, view.eye);

    // Transparent meshes over everything opaque, without hiding one another.
    if (!transparentBatches_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
        SetMeshUniforms(view.viewProjection, view.eye);
        DrawBatches(transparentBatches_);
    }
    drawCalls_ += particles_->Draw(view.viewProjection, view.eye, view.right, view.up, look_);

    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

void GlRenderer::Render(World& world, int width, int height) {
    drawCalls_ = 0;
    if (!ready_ || width <= 0 || height <= 0) {
        return;
    }
    collector_.Collect(world, snapshot_);
    UploadHeldMeshes();
    // The runner is drawn as posed parts; particles move once per world frame.
    // Both take their node lists from the collector's walk of the world.
    rig_.Refresh(collector_, world);
    rig_.Expand(world, snapshot_);
    particles_->Refresh(collector_, world);
    particles_->Update(world);
    const FrameView view = SetUpCamera(width, height);
    SortMeshes(view);
    PackBatches();
    DrawScene(view, width, height);
    // The UI last, over the whole 3D frame.
    ui_->Refresh(collector_, world);
    ui_->Draw(world, width, height);
    drawCalls_ += ui_->DrawCalls();
}

void GlRenderer::WarmUp(WarmUpStep step) {
    // Each step draws its pass once, in the state the game draws it in, far smaller than
    // a pixel in front of the default camera in a one-pixel viewport. The software
    // renderer compiles a shader variant for each pipeline state at its first draw;
    // drawing them here keeps that compiling out of the frames. A frame clears what this
    // leaves in the back buffer, so a step runs before a frame is drawn, never after.
    snapshot_ = {};
    const FrameView view = SetUpCamera(1, 1);
    GpuMesh& box = WarmUpBox();
    const Vec3 at = view.eye + view.forward * 5.0f;
    gl::MeshDraw draw;
    draw.model = glm::scale(glm::translate(Mat4{1.0f}, at), Vec3{1e-4f});
    draw.gloss = 0.5f;
    instances_.clear();
    opaqueBatches_.clear();
    transparentBatches_.clear();
    grounds_.clear();
    casters_.clear();
    casterAlpha_.clear();
    switch (step) {
    case WarmUpStep::OpaqueAndSky:
        Pack(draw);
        opaqueBatches_ = {{&box, 0, 1}};
        DrawScene(view, 1, 1);
        break;
    case WarmUpStep::Transparent:
        draw.base.w = 0.5f;
        Pack(draw);
        transparentBatches_ = {{&box, 0, 1}};
        DrawScene(view, 1, 1);
        break;
    case WarmUpStep::Shadow:
        // A caster just above a ground that holds its centre.
        grounds_ = {{at - Vec3{1e-4f}, at + Vec3{1e-4f, 0.0f, 1e-4f}}};
        casters_ = {{at + Vec3{0.0f, 1e-4f, 0.0f}, at + Vec3{1e-4f, 2e-4f, 1e-4f}}};
        casterAlpha_ = {1.0f};
        DrawScene(view, 1, 1);
        break;
    case WarmUpStep::Text:
        glViewport(0, 0, 1, 1);
        text_ = {{at, Vec2{0.0f}, Vec4{1.0f}},
                 {at, Vec2{0.0f}, Vec4{1.0f}},
                 {at, Vec2{0.0f}, Vec4{1.0f}}};
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        DrawText(view.viewProjection, view.eye);
        glDisable(GL_DEPTH_TEST);
        text_.clear();
        break;
    case WarmUpStep::Particles:
        glViewport(0, 0, 1, 1);
        particles_->WarmUp(view.viewProjection, view.eye, view.right, view.up, look_, at);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        break;
    case WarmUpStep::Ui:
        ui_->WarmUp(1, 1);
        break;
    }
    instances_.clear();
    opaqueBatches_.clear();
    transparentBatches_.clear();
    grounds_.clear();
    casters_.clear();
    casterAlpha_.clear();
    drawCalls_ = 0;
}

GpuMesh& GlRenderer::WarmUpBox() {
    const auto found = meshes_.find(kWarmUpMesh);
    if (found != meshes_.end()) {
        return found->second;
    }
    return meshes_.emplace(kWarmUpMesh, UploadMesh(gl::BuildFallbackBox(), MeshRole::Cube))
        .first->second;
}

} // namespace

std::unique_ptr<FrameRenderer> MakeGlRenderer(std::shared_ptr<const ArtRegistry> art,
                                              StartupTimeline* timeline) {
    return std::make_unique<GlRenderer>(
        art ? std::move(art) : std::make_shared<const ArtRegistry>(), timeline);
}

} // namespace cw
