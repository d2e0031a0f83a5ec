#pragma once

// The collision world: finds which box colliders overlap and tells the components of
// their nodes when a contact begins and ends. There are no dynamics: nothing is moved or
// pushed away, every collider of the game is a trigger. The World owns one and calls
// Step() once per physics step, after the OnPhysicsStep hooks.
//
// Contact rules
// - A collider counts while it is live: the BoxCollider component IsActiveAndEnabled()
//   (enabled, on a node active in the hierarchy, not destroyed). Two live colliders
//   are in contact when their boxes overlap (a contact point of negative distance; boxes
//   that only touch faces are not in contact) and their nodes' layers collide in the
//   layer matrix.
// - Step() compares this step's contacts with the previous step's. Ends are delivered
//   before begins, each in the order of pair keys (lower collider id, then the other).
//   For each pair the components of the lower id's node get the event first, then those
//   of the other node; each event passes the other node. Only components that are
//   active and enabled at the moment of delivery get it.
// - A collider that is disabled, whose node is deactivated, or whose node moves to a
//   layer the matrix excludes for a pair produces no further contacts (for that pair):
//   its current contacts end at the next Step(). The end goes to the other node's active
//   components, and to its own node's only while they are active and enabled, which for
//   a deactivated node means none. Re-enabling it begins the contacts again.
// - A destroyed collider's contacts end the same way at the next Step(). An end is
//   delivered only while both nodes still exist (the survivor is handed the destroyed
//   collider's node); once that node itself is gone the end is not delivered.
// - Contact handlers may move nodes, disable colliders, change layers, destroy nodes or
//   add colliders. Those changes take effect at the next Step(): the step's events are a
//   snapshot taken before delivery, and a begin is skipped once either collider no
//   longer exists, an end once either node no longer exists.
// - Only colliders whose pose (PoseVersion), centre, size, layer or live state changed
//   since they were last written are written to the collision library, and only those
//   are looked at in a step: the node tells of its moves and layer changes, the
//   collider of the rest, so resting colliders cost a step nothing. A collider
//   written in a step counts as moving for that step and is tested against what it
//   overlaps; the others rest, and a pair of two resting colliders keeps the result of
//   the last step in which one of them moved (nothing about it can have changed).
#include "platform/physics/ContactPairs.h"
#include "platform/physics/LayerMatrix.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cw {

class BoxCollider;

// Two colliders in contact, the lower id first.
struct ContactPair {
    ColliderId first = 0;
    ColliderId second = 0;
    bool operator==(const ContactPair&) const = default;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    // ---- layer matrix --------------------------------------------------------------------
    // Sets whether layers a and b (0 to 31) collide, in both directions. An invalid layer
    // logs an error and changes nothing. Takes effect at the next Step().
    void SetLayerCollision(int a, int b, bool collide);
    // True when layers a and b collide (false for an invalid layer).
    bool LayersCollide(int a, int b) const;

    // ---- stepping ------------------------------------------------------------------------
    // Writes changed colliders, finds the contacts and delivers their ends and begins
    // (see the rules above). Calling it from a contact handler logs an error and does
    // nothing.
    void Step();

    // ---- inspection (tests, debug overlay) ------------------------------------------------
    // Registered colliders (live or not).
    std::size_t ColliderCount() const;
    // Pairs in contact as of the last Step().
    std::size_t ContactCount() const;
    // The pairs in contact as of the last Step(), in key order.
    std::vector<ContactPair> Contacts() const;
    // The registered collider with this id, or nullptr.
    BoxCollider* FindCollider(ColliderId id) const;
    // Colliders written to the collision library since construction (one per collider
    // per step in which its pose, shape, layer or live state had changed).
    std::uint64_t PushCount() const;

private:
    friend class BoxCollider;
    struct Impl;

    // Called by BoxCollider when it is created and destroyed.
    ColliderId Register(BoxCollider& collider);
    void Unregister(BoxCollider& collider);
    // Called by BoxCollider when its live state, centre or size may have changed: the
    // next Step() looks at it again (moves and layer changes are told by the node, see
    // NodeWatcher).
    void Touch(const BoxCollider& collider);

    std::unique_ptr<Impl> impl_;
};

} // namespace cw
