/*
 * Puts tag, layer and collider on the root, lets CubeTemplate::AddNumberedCube add the parts that
 * loose cubes also have, then adds the shake and the contact rules. Make only wraps this builder
 * in a template.
 */
#include "scenes/templates/DisplayCubeTemplate.h"

#include "defines/Tags.h"
#include "movement/AdaptiveMover.h"
#include "movement/Shake.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "scenes/templates/CubeTemplate.h"
#include "stack/StackObject.h"
#include "stack/StackPieceCollision.h"

#include <array>

using qv::tarn::globalDefines::StackObject;

namespace cubeway::scenes::templates {
namespace {

// The heights give 2.7 - 1.8 - 0.9 = 0; the check below allows 1e-5 either way because float
// subtraction can leave a rounding remainder.
constexpr float kRestMismatch =
    AdaptiveMover::kFollowHeight - DisplayCubeTemplate::kBodyDrop - CubeTemplate::kRestHeight;
static_assert(kRestMismatch < 1e-5f && kRestMismatch > -1e-5f,
              "a display cube must rest on the surface while the avatar stands on it");

void BuildDisplayCube(cw::Node& root) {
    // Collider and drawn parts share this centre; with different ones, contacts would not match
    // the visible cube.
    const cw::Vec3 centre{0.0f, -DisplayCubeTemplate::kBodyDrop, 0.0f};
    root.SetTag(cubeway::tags::kUntagged);
    root.SetLayer(cubeway::layers::kPicked);
    root.AddComponent<cw::BoxCollider>(cw::Vec3{CubeTemplate::kSide}, centre);

    CubeTemplate::AddNumberedCube(root, centre);

    root.AddComponent<Shake>();
    root.AddComponent<StackPieceCollision>();
}

} // namespace

cw::Template DisplayCubeTemplate::Make() {
    return cw::Template(kName, BuildDisplayCube);
}

} // namespace cubeway::scenes::templates
