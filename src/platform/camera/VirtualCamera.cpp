/*
 * Keeps a process-wide list of activated virtual cameras and computes the view each one frames.
 * OnActivate and OnDeactivate maintain the list, and ActiveIn filters it by world for the camera
 * brain. State is computed afresh on each call from the current poses of the nodes, so nothing is
 * cached.
 */
#include "platform/camera/VirtualCamera.h"

#include "platform/camera/LookRotation.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"

#include <algorithm>

namespace cw {
namespace {

struct Entry {
    WeakRef<VirtualCamera> camera;
    const World* world;
};

// Every active virtual camera of every world, in activation order. Cameras leave it on
// deactivation; entries of destroyed cameras read empty and are dropped when met.
std::vector<Entry>& Registry() {
    static std::vector<Entry> registry;
    return registry;
}

// Numbers start at 1, so an activation order of 0 means the camera was never activated.
std::uint64_t NextActivation() {
    static std::uint64_t next = 0;
    return ++next;
}

void Remove(const VirtualCamera* camera) {
    auto& registry = Registry();
    registry.erase(
        std::remove_if(registry.begin(), registry.end(),
                       [camera](const Entry& e) { return !e.camera || e.camera.Is(camera); }),
        registry.end());
}

} // namespace

CameraView VirtualCamera::State() const {
    const Node& own = GetNode();
    CameraView view;
    view.fieldOfView = fieldOfView;
    view.orthographicHeight = orthographicHeight;
    const Node* follow = follow_.Get();
    view.position = follow ? follow->Position() + followOffset : own.Position();
    view.rotation = own.Rotation();
    if (const Node* lookAt = lookAt_.Get()) {
        // The direction starts at view.position, which must therefore be set first. When the point
        // looked at coincides with the camera there is no direction, and the node's own rotation
        // stays.
        if (auto turned = LookRotation(lookAt->Position() + lookAtOffset - view.position)) {
            view.rotation = *turned;
        }
    }
    return view;
}

std::vector<VirtualCamera*> VirtualCamera::ActiveIn(const World& world) {
    std::vector<VirtualCamera*> out;
    for (const Entry& e : Registry()) {
        VirtualCamera* camera = e.camera.Get();
        if (camera && e.world == &world && camera->IsActiveAndEnabled()) {
            out.push_back(camera);
        }
    }
    return out;
}

void VirtualCamera::OnActivate() {
    // Removing first keeps one entry per camera and moves a reactivated one to the end, so list
    // order matches activationOrder_.
    Remove(this);
    activationOrder_ = NextActivation();
    Registry().push_back({WeakRef<VirtualCamera>(this), &GetWorld()});
}

void VirtualCamera::OnDeactivate() {
    Remove(this);
}

} // namespace cw
