#pragma once

// The numbered cube as authored data: the template that the pool and the level build
// loose cubes from, and the meshes and default materials that all cubes share.
//
// Layout of an instance (root local origin at the cube's centre):
//   "cube"            tag "pick", layer 7, BoxCollider of side kSide, StackObject
//     "body"          MeshSlot + MeshRenderer, scaled to kSide (the meshes are unit cubes)
//     "label_top"     TextLabel on the +y face
//     "label_front"   TextLabel on the -z face, the one turned toward the camera
//     "label_left"    TextLabel on the -x face
//     "label_right"   TextLabel on the +x face
#include "defines/MaterialList.h"
#include "defines/Tags.h"
#include "platform/render/Mesh.h"
#include "platform/runtime/Template.h"

#include <vector>

namespace cw {
class Node;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines

namespace cubeway::scenes::templates {

// One bevelled-cube mesh and one default material per rank, built on first use and shared
// by every cube (the pool holds hundreds).
class CubeAssets {
public:
    CubeAssets() = delete;

    // Meshes "cube_rank_0" to "cube_rank_10": unit bevelled cubes centred on the origin.
    static const std::vector<cw::SharedMesh>& Meshes();
    // The default palette, one material per rank with "_BaseColor" set. Shared, not copied:
    // a change to one of them shows on every cube drawn with it.
    static const qv::tarn::globalDefines::SharedMaterialList& DefaultMaterials();
};

// The numbered cube template and its authored values.
struct CubeTemplate {
    CubeTemplate() = delete;

    // Name of every instance's root node.
    static constexpr const char* kName = "cube";
    // Tag of a loose cube that the stack can take.
    static constexpr const char* kTag = cubeway::tags::kPick;
    // Layer of a loose cube on the platform (the same as a spilled copy's).
    static constexpr int kLooseCubeLayer = cubeway::layers::kSpilled;
    // Edge length of the cube and of its collider.
    static constexpr float kSide = 1.8f;
    // Height of the centre above the surface the cube rests on (platform surface y = 0).
    static constexpr float kRestHeight = kSide * 0.5f;
    // Height of a label's cap letters.
    static constexpr float kLabelSize = 0.6f;
    // The widest a label is drawn: the face less its rounded rim, so four digits stay on
    // the face instead of poking out beside the next cube.
    static constexpr float kLabelFitWidth = kSide * 0.8f;

    // A new template value; every instance is blank (rank LENGTH) until given a rank.
    static cw::Template Make();
    // Adds the numbered cube's parts to root: its StackObject, the "body" (mesh and
    // renderer) and the four face labels around centre (in root's space), with the shared
    // meshes and default materials. Loose and display cubes are both built this way.
    static qv::tarn::globalDefines::StackObject& AddNumberedCube(cw::Node& root,
                                                                 const cw::Vec3& centre);
};

} // namespace cubeway::scenes::templates
