#pragma once

// The project's layer contact matrix (which collision layers meet which), as the
// templates and the contact rules need it:
// - layer 11 (ignore) meets nothing, so a node moved there produces no further contacts;
// - display cubes (12) meet level pieces (0), loose and spilled cubes (7), the faces and
//   deposit triggers moved to react-back (13) and the stack-only deposit zone of the
//   calculator (14), but not each other and not the avatar (8);
// - the avatar (8) meets level pieces (0) and loose cubes (7), but not react-back parts
//   (13): a deposit gate that has banked lets it through, and it runs on past a face that
//   took its last cube; nor the stack-only layer (14), so it is neither banked nor bounced
//   at the calculator;
// - layer 14 meets display cubes only.
// Every other pair keeps the engine's default (they collide).
namespace cw {
class PhysicsWorld;
} // namespace cw

namespace cubeway::scenes::templates {

// Writes the pairs above into the physics world's matrix.
void ApplyLayerContacts(cw::PhysicsWorld& physics);

} // namespace cubeway::scenes::templates
