/*
 * Sets up which layers collide by writing the two nearly closed rows in a loop and then switching
 * off three single pairs.
 */
#include "scenes/templates/LayerContacts.h"

#include "defines/Tags.h"
#include "platform/physics/LayerMatrix.h"
#include "platform/physics/PhysicsWorld.h"

namespace cubeway::scenes::templates {

void ApplyLayerContacts(cw::PhysicsWorld& physics) {
    for (int layer = 0; layer < cw::LayerMatrix::kLayerCount; ++layer) {
        physics.SetLayerCollision(layers::kIgnoreCollision, layer, false);
        // True for layer 12 alone, so one pass closes the row to everything but display cubes.
        physics.SetLayerCollision(layers::kStackOnly, layer, layer == layers::kPicked);
    }
    physics.SetLayerCollision(layers::kPicked, layers::kPicked, false);
    physics.SetLayerCollision(layers::kAvatar, layers::kReactBack, false);
    physics.SetLayerCollision(layers::kPicked, layers::kAvatar, false);
}

} // namespace cubeway::scenes::templates
