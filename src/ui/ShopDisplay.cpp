#include "ui/ShopDisplay.h"

#include "platform/camera/CameraBrain.h"
#include "platform/camera/LookRotation.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Distance at which the fit starts, and the bounds of the search (world units).
constexpr float kStartDistance = 20.0f;
constexpr float kMinDistance = 2.0f;
constexpr float kMaxDistance = 300.0f;
// Each step rescales the distance by the measured overshoot; the projected size goes as
// one over the distance, so a few steps settle it.
constexpr int kFitSteps = 8;
// Points this close to the camera's plane (or behind it) count as far outside the area.
constexpr float kNearDepth = 0.5f;
constexpr float kFarOutside = 4.0f;

} // namespace

void ShopDisplay::OnActivate() {
    Place();
}

void ShopDisplay::OnFrame() {
    Place();
}

std::optional<ShopDisplay::Pose> ShopDisplay::FrameInView(const cw::CameraView& view, float aspect,
                                                          const cw::UiRect& area,
                                                          const Bounds& box) {
    // The area in normalised device coordinates (-1 to 1 across and up): its centre, and
    // its half size, which is its size as a fraction of the screen.
    const cw::Vec2 centre = area.min + area.max - cw::Vec2{1.0f};
    const cw::Vec2 half = area.Size();
    if (!(half.x > 0.0f && half.y > 0.0f && aspect > 0.0f)) {
        return std::nullopt;
    }
    const float tanUp = std::tan(glm::radians(view.fieldOfView) * 0.5f);
    const float tanAcross = tanUp * aspect;
    const cw::Vec3 ray =
        view.rotation * glm::normalize(cw::Vec3{centre.x * tanAcross, centre.y * tanUp, 1.0f});
    // Upright, turned to face the camera across the ground.
    const std::optional<cw::Quat> facing = cw::LookRotation({ray.x, 0.0f, ray.z});
    if (!facing) {
        return std::nullopt;
    }
    const cw::Quat toCamera = glm::inverse(view.rotation);

    std::array<cw::Vec3, 8> corners{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const cw::Vec3 sign{(i & 1u) ? 0.5f : -0.5f, (i & 2u) ? 0.5f : -0.5f,
                            (i & 4u) ? 0.5f : -0.5f};
        corners[i] = *facing * (sign * box.size);
    }
    // How far the box reaches out of the area at a distance, as a share of the area's
    // half size (1 = touching its edge).
    auto overshoot = [&](float distance) {
        const cw::Vec3 at = view.position + ray * distance;
        float worst = 0.0f;
        for (const cw::Vec3& corner : corners) {
            const cw::Vec3 seen = toCamera * (at + corner - view.position);
            if (seen.z < kNearDepth) {
                return kFarOutside;
            }
            const float x = seen.x / (seen.z * tanAcross);
            const float y = seen.y / (seen.z * tanUp);
            worst =
                std::max({worst, std::abs(x - centre.x) / half.x, std::abs(y - centre.y) / half.y});
        }
        return worst;
    };
    float distance = kStartDistance;
    for (int step = 0; step < kFitSteps; ++step) {
        distance = std::clamp(distance * overshoot(distance) / kFill, kMinDistance, kMaxDistance);
    }
    return Pose{view.position + ray * distance - *facing * box.center, *facing};
}

void ShopDisplay::Place() {
    cw::RectTransform* area = viewArea.Get();
    cw::CameraBrain* brain = FindCamera();
    const cw::Canvas* canvas = area ? area->GetNode().GetComponentInParent<cw::Canvas>() : nullptr;
    if (brain == nullptr || canvas == nullptr) {
        return;
    }
    const cw::Vec2 screen = canvas->ScreenSize();
    const cw::Vec2 size = canvas->Size();
    const cw::UiRect rect = area->WorldRect();
    const cw::UiRect fractions{rect.min / size, rect.max / size};
    if (const std::optional<Pose> pose =
            FrameInView(brain->View(), screen.x / screen.y, fractions, bounds)) {
        GetNode().SetPosition(pose->position);
        GetNode().SetRotation(pose->rotation);
    }
}

cw::CameraBrain* ShopDisplay::FindCamera() {
    if (camera.Get() == nullptr) {
        GetNode().GetScene().ForEachNode([this](cw::Node& node) {
            if (camera.Get() == nullptr) {
                if (auto* brain = node.GetComponent<cw::CameraBrain>()) {
                    camera = brain;
                }
            }
        });
    }
    return camera.Get();
}
