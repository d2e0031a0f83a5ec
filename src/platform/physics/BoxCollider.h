#pragma once

// A box that is checked for contacts (see PhysicsWorld.h for the contact rules).
// The box is given in the node's local space: its centre and size are scaled by the
// node's lossy scale and turned with the node's world rotation. The component's own
// Enabled flag switches the collider; it is live while IsActiveAndEnabled().
#include "platform/physics/ContactPairs.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace cw {

class PhysicsWorld;

class BoxCollider final : public Component {
public:
    // size and centre in the node's local space. Every collider of the game is a trigger;
    // the flag is kept for the game's data, contacts are found the same way either way.
    explicit BoxCollider(const Vec3& size = Vec3{1.0f}, const Vec3& centre = Vec3{0.0f},
                         bool trigger = true);
    ~BoxCollider() override;

    // Centre of the box in the node's local space.
    Vec3 Centre() const { return centre_; }
    // A non-finite centre logs an error and is ignored.
    void SetCentre(const Vec3& centre);
    // Full size of the box in the node's local space (never negative).
    Vec3 Size() const { return size_; }
    // Negative components are made positive, a non-finite size is ignored; both log an
    // error naming the node.
    void SetSize(const Vec3& size);
    // The trigger flag.
    bool IsTrigger() const { return trigger_; }
    void SetTrigger(bool trigger) { trigger_ = trigger; }

    // The id in the physics world, 0 before the component is created.
    ColliderId Id() const { return id_; }

    // Joins the world's physics (next Step) / leaves it.
    void OnCreate() override;
    void OnDestroy() override;
    // Tell the world's physics to look at the collider's live state at the next Step.
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class PhysicsWorld;
    void Leave();
    void Touch() const;
    // Checks a value for the named field; returns false to reject it.
    bool Accept(Vec3& value, const char* field, bool allowNegative) const;

    Vec3 size_;
    Vec3 centre_;
    bool trigger_;
    ColliderId id_ = 0;
    // Not owned: the world's physics, which clears this pointer if it goes first.
    PhysicsWorld* physics_ = nullptr;
};

} // namespace cw
