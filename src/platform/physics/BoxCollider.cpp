/*
 * Holds a node's box values and tells the world's physics when to look at them again. OnCreate
 * checks the values, then registers the collider; before that and after Leave the physics pointer
 * is null and Touch does nothing. The setters store and announce a value once Accept has passed
 * it.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"

#include <cmath>

namespace cw {

BoxCollider::BoxCollider(const Vec3& size, const Vec3& centre, bool trigger)
    : size_(size), centre_(centre), trigger_(trigger) {}

BoxCollider::~BoxCollider() {
    // Does nothing if OnDestroy has already left the physics.
    Leave();
}

void BoxCollider::SetCentre(const Vec3& centre) {
    Vec3 value = centre;
    if (Accept(value, "centre", true)) {
        centre_ = value;
        Touch();
    }
}

void BoxCollider::SetSize(const Vec3& size) {
    // A copy, because Accept may correct it in place: (-2, 1, 1) is stored as (2, 1, 1).
    Vec3 value = size;
    if (Accept(value, "size", false)) {
        size_ = value;
        Touch();
    }
}

void BoxCollider::OnCreate() {
    // The constructor runs before the component has a node to name in an error, so its
    // values are checked here.
    if (!Accept(size_, "size", false)) {
        size_ = Vec3{1.0f};
    }
    if (!Accept(centre_, "centre", true)) {
        centre_ = Vec3{0.0f};
    }
    physics_ = &GetWorld().Physics();
    id_ = physics_->Register(*this);
}

void BoxCollider::OnDestroy() {
    Leave();
}

void BoxCollider::OnActivate() {
    Touch();
}

void BoxCollider::OnDeactivate() {
    Touch();
}

void BoxCollider::Touch() const {
    if (physics_ != nullptr) {
        physics_->Touch(*this);
    }
}

void BoxCollider::Leave() {
    if (physics_ != nullptr) {
        physics_->Unregister(*this);
        // Clearing the pointer makes a repeated Leave harmless; id_ keeps its old value.
        physics_ = nullptr;
    }
}

bool BoxCollider::Accept(Vec3& value, const char* field, bool allowNegative) const {
    const Logger& log = GetLogger("physics");
    // Checked before the sign, since a NaN compares false with 0 and would pass that test.
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) {
        log.Error("BoxCollider on node '{}': {} ({}, {}, {}) is not finite; ignored",
                  GetNode().Name(), field, value.x, value.y, value.z);
        return false;
    }
    if (!allowNegative && (value.x < 0.0f || value.y < 0.0f || value.z < 0.0f)) {
        log.Error("BoxCollider on node '{}': {} ({}, {}, {}) has a negative component; "
                  "using its absolute value",
                  GetNode().Name(), field, value.x, value.y, value.z);
        value = glm::abs(value);
    }
    return true;
}

} // namespace cw
