#pragma once

// The project's layer contact matrix (which collision layers meet which), as the
// templates and the contact rules need it:
// - layer 11 (ignore) meets nothing, so a node moved there produces no further contacts;
// - display cubes (12) meet level pieces (0), loose and spilled cubes (7) and the
//   stack-only deposit zone of the calculator (14), but not each other, not the avatar
//   (8) and not the faces and gate parts moved to react-back (13);
// - the avatar (8) meets level pieces (0), loose cubes (7) and react-back parts (13), but
//   never the stack-only layer (14), so it is neither banked nor bounced at the calculator;
// - layer 14 meets display cubes only.
// Every other pair keeps the engine's default (they collide).
namespace cw {

class PhysicsWorld;

// Writes the pairs above into the physics world's matrix.
void ApplyLayerContacts(PhysicsWorld& physics);

} // namespace cw
