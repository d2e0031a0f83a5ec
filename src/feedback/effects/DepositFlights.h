#pragma once

// The flight of a deposited cube into its gate: a copy of the cube (its mesh and material)
// leaves the stack's slot, arcs up into the gate while shrinking and trails sparks in its
// colour. The copies are made once and reused; an idle one stays active with no mesh
// (nothing is drawn), since switching nodes on and off allocates.
#include "platform/render/Mesh.h"
#include "platform/runtime/Material.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace cw {
class MeshRenderer;
class MeshSlot;
class Node;
class ParticleSystem;
} // namespace cw

namespace cubeway::feedback {

class DepositFlights {
public:
    static constexpr float kSeconds = 0.45f;

    // Makes count copies under parent, showing nothing.
    void Build(cw::Node& parent, std::size_t count);
    // Flies a cube drawn with mesh and material, of side `side`, from `from` to `to`.
    void Launch(const cw::Vec3& from, const cw::Vec3& to, const cw::SharedMesh& mesh,
                const std::shared_ptr<cw::Material>& material, float side);
    void Step(float dt);
    std::size_t Capacity() const { return slots_.size(); }
    std::size_t Flying() const;

private:
    struct Slot {
        cw::WeakRef<cw::Node> node;
        cw::WeakRef<cw::MeshSlot> mesh;
        cw::WeakRef<cw::MeshRenderer> renderer;
        cw::WeakRef<cw::ParticleSystem> trail;
        cw::Vec3 from{0.0f};
        cw::Vec3 to{0.0f};
        float side = 1.0f;
        float age = kSeconds;
    };
    std::vector<Slot> slots_;
    std::size_t next_ = 0;
};

} // namespace cubeway::feedback
