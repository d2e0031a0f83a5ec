#pragma once

// A figure the rig draws as posed parts, as the game registers it: the mesh name that
// stands for the figure, the meshes of its parts (a torso and one limb shape, both built
// to fit the unit box) and where its joints are.
#include "platform/runtime/Math.h"

#include <string>

namespace cw::gl {

struct FigureLook {
    // A node showing this mesh is drawn as the figure (empty: no figure).
    std::string mesh;
    std::string torsoMesh;
    std::string limbMesh;
    // The torso is modelled at real size with its pivot at the hips and shrunk into the
    // unit box around torsoCentreY; the rig scales it back up by torsoScale.
    float torsoScale = 1.0f;
    float torsoCentreY = 0.0f;
    // Joints in the figure mesh's space (hips, torso pivot) and in the torso's (shoulders).
    float hipX = 0.0f;
    float hipY = 0.0f;
    float torsoPivotY = 0.0f;
    Vec3 shoulder{0.0f};
    Vec3 legSize{1.0f};
    Vec3 armSize{1.0f};
    // Brightness factors of the legs' and arms' paint against the body's material.
    float legShade = 1.0f;
    float armShade = 1.0f;
};

} // namespace cw::gl
