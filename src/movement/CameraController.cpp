/*
 * Turns on the level-end camera's node when the camera-target event arrives, and listens for that
 * event only between activation and deactivation.
 */
#include "movement/CameraController.h"

#include "core/EventManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/runtime/Node.h"
#include "platform/services/Log.h"

void CameraController::ChangeCameraTarget(cw::Node& /*lookAt*/, cw::Node& /*follow*/) {
    // A camera that was never assigned ends in a logged error, and the view stays as it is.
    cw::VirtualCamera* camera = virtualCamera2.Get();
    if (!camera) {
        cw::GetLogger("camera").Error(
            "CameraController: virtualCamera2 is not set; the level-end view stays off");
        return;
    }
    camera->GetNode().SetActive(true);
}

void CameraController::OnActivate() {
    subscriptions_.Add(EventManager::onCameraTargetChanged, this,
                       &CameraController::ChangeCameraTarget);
}

void CameraController::OnDeactivate() {
    subscriptions_.Clear();
}
