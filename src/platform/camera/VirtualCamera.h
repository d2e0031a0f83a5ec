#pragma once

// A virtual camera: a way of framing the scene that the camera brain can make live.
// It follows a node (at an offset in world axes) and looks at a node (at a point offset
// from it); without a follow target it stands where its own node stands, without a
// look-at target it faces the way its own node faces. Among the virtual cameras that are
// active and enabled, the one of highest priority is live; equal priorities go to the
// one activated last.
#include "platform/camera/CameraView.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <vector>

namespace cw {

class Node;
class World;

class VirtualCamera final : public Component {
public:
    // Higher wins the live camera.
    int priority = 10;
    // Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    // Above 0: an orthographic lens this many world units tall (see CameraView).
    float orthographicHeight = 0.0f;
    // Where the camera stands relative to its follow target, in world axes.
    Vec3 followOffset{0.0f};
    // The point looked at relative to the look-at target, in world axes.
    Vec3 lookAtOffset{0.0f};

    // The node followed, or nullptr for none.
    Node* Follow() const { return follow_.Get(); }
    void SetFollow(Node* node) { follow_ = node; }
    // The node looked at, or nullptr for none.
    Node* LookAt() const { return lookAt_.Get(); }
    void SetLookAt(Node* node) { lookAt_ = node; }

    // The view this camera frames now, from its targets' current poses.
    CameraView State() const;
    // Increases at every activation of any virtual camera; ties of priority go to the
    // higher value.
    std::uint64_t ActivationOrder() const { return activationOrder_; }

    // The active and enabled virtual cameras of a world, in activation order.
    static std::vector<VirtualCamera*> ActiveIn(const World& world);

    void OnActivate() override;
    void OnDeactivate() override;

private:
    WeakRef<Node> follow_;
    WeakRef<Node> lookAt_;
    std::uint64_t activationOrder_ = 0;
};

} // namespace cw
