#pragma once

// Switches the view at the level end: when the game manager retargets the cameras on
// the avatar (onCameraTargetChanged), the second virtual camera of the scene's camera
// rig is activated, and with its higher priority the rig blends to it.
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

namespace cw {
class Node;
class VirtualCamera;
} // namespace cw

class CameraController final : public cw::Component {
public:
    // The run's virtual camera; no operation reads or switches it.
    cw::WeakRef<cw::VirtualCamera> virtualCamera;
    // The level-end virtual camera; its node stays inactive until the level end.
    cw::WeakRef<cw::VirtualCamera> virtualCamera2;

    // Handler of onCameraTargetChanged: activates virtualCamera2's node. The arguments are
    // ignored; the second camera's targets are those of the rig's set-up.
    void ChangeCameraTarget(cw::Node& lookAt, cw::Node& follow);

    void OnActivate() override;
    void OnDeactivate() override;

private:
    cw::Subscriptions subscriptions_;
};
