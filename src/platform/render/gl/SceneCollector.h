#pragma once

// Gathers what the renderer draws from a world: every active node with a mesh and an
// enabled renderer, every active text label, and the camera brain's view. The list of
// nodes that carry those components is kept between frames and built again only when
// the world's structure changes, so a frame touches only the drawable nodes.
#include "platform/camera/CameraView.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/StructureStamp.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace cw {
class CameraBrain;
class Canvas;
class Mesh;
class MeshRenderer;
class MeshSlot;
class Node;
class ParticleSystem;
class Scene;
class TextLabel;
class World;
} // namespace cw

namespace cw::gl {

// One mesh to draw: its shape, world transform and the material values it is drawn with.
struct MeshDraw {
    // The node whose renderer this is (valid for the frame it was collected in).
    const Node* node = nullptr;
    const Mesh* mesh = nullptr;
    Mat4 model{1.0f};
    Vec4 base{1.0f};
    Vec4 edge{1.0f};
    float gloss = 0.0f;
    float emission = 0.0f;
};

// One text label to draw and its world transform.
struct LabelDraw {
    const TextLabel* label = nullptr;
    Mat4 model{1.0f};
};

// What the world shows in one frame.
struct SceneSnapshot {
    // The view of the first active camera brain, or nothing when there is none.
    std::optional<CameraView> camera;
    std::vector<MeshDraw> meshes;
    std::vector<LabelDraw> labels;
};

// The colour a material's bevels and rims are drawn in when it names none: its base
// colour, a little darker, so that edges still read.
Vec4 DefaultEdgeColor(const Vec4& base);

class SceneCollector {
public:
    // Fills out (cleared first) from the world's active and persistent scenes.
    void Collect(World& world, SceneSnapshot& out);
    // Times the node list was made again (each structure change the frames saw).
    std::uint64_t Rebuilds() const { return rebuilds_; }
    // Calls fn with every node that has a mesh and a renderer and its mesh, whether it is
    // drawn now or not (inactive, disabled), as of the last Collect.
    void ForEachMeshNode(const std::function<void(Node&, const Mesh&)>& fn) const;
    // Every particle system of the scenes' nodes, in node order, as of the last Collect
    // (the particle drawer takes them from here instead of searching the world again).
    const std::vector<ParticleSystem*>& ParticleSystems() const { return particleSystems_; }
    // The canvases of the scenes that are not inside another canvas, in node order, as of
    // the last Collect (for the UI drawer).
    const std::vector<Canvas*>& Canvases() const { return canvases_; }

private:
    struct Entry {
        Node* node = nullptr;
        MeshSlot* slot = nullptr;
        MeshRenderer* renderer = nullptr;
        TextLabel* label = nullptr;
        CameraBrain* brain = nullptr;
    };
    void Rebuild(World& world);
    void AddScene(const Scene& scene);

    std::vector<Entry> entries_;
    std::vector<ParticleSystem*> particleSystems_;
    std::vector<Canvas*> canvases_;
    // What the entries were made from; they are made again when the world's structure
    // changes.
    StructureStamp stamp_;
    std::uint64_t rebuilds_ = 0;
};

} // namespace cw::gl
