#pragma once

// Keeps the shop's 3D display cubes in view while the shop is open: every frame it stands
// the display, upright and turned toward the camera, in the part of the screen that the
// shop's window leaves free (its view area), as far from the camera as makes its bounds
// fill that area. So the player sees the eleven cubes of the selected series whatever the
// screen's shape and wherever the camera looks from.
#include "platform/camera/CameraView.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"
#include "platform/ui/RectTransform.h"

#include <optional>

namespace cw {
class CameraBrain;
} // namespace cw

class ShopDisplay final : public cw::Component {
public:
    // A box in the display node's local space.
    struct Bounds {
        cw::Vec3 center{0.0f};
        cw::Vec3 size{1.0f};
    };
    // A pose of the display node.
    struct Pose {
        cw::Vec3 position{0.0f};
        cw::Quat rotation = cw::IdentityQuat();
    };

    // Share of the view area (across and up) that the display's bounds may take.
    static constexpr float kFill = 0.86f;

    // ---- set by the scene ------------------------------------------------------------------
    // The part of the shop's UI that stays free for the display.
    cw::WeakRef<cw::RectTransform> viewArea;
    // What the display occupies, around the node's origin.
    Bounds bounds;
    // The camera that draws the scene; found in the scene when not set.
    cw::WeakRef<cw::CameraBrain> camera;

    // Places the display as soon as it is shown, before its first frame is drawn.
    void OnActivate() override;
    // Follows the camera and the screen's shape.
    void OnFrame() override;

    // The pose that puts box (in the node's local space) inside area (fractions of the
    // screen, origin bottom-left) of a camera seeing view on a screen of that aspect
    // (width / height), filling kFill of the area along its tighter axis. Empty for an
    // empty area or a camera that looks straight up or down.
    static std::optional<Pose> FrameInView(const cw::CameraView& view, float aspect,
                                           const cw::UiRect& area, const Bounds& box);

private:
    // Stands the display in the view area, if there is a view area and a camera.
    void Place();
    cw::CameraBrain* FindCamera();
};
