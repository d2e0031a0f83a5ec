/*
 * Builds the world-to-clip matrix from a camera's pose and either of two projections, chosen by
 * the orthographic height.
 */
#include "platform/render/ViewProjection.h"

#include <glm/gtc/matrix_transform.hpp>

namespace cw {

Mat4 ViewProjection(const CameraView& view, float aspect, float nearPlane, float farPlane) {
    const Vec3 forward = view.rotation * kForward;
    const Vec3 up = view.rotation * kUp;
    const Mat4 viewMatrix = glm::lookAtLH(view.position, view.position + forward, up);
    // A height of 10 with an aspect of 1.6 spans 5 up and down and 8 to each side.
    if (view.orthographicHeight > 0.0f) {
        const float halfHeight = view.orthographicHeight * 0.5f;
        const float halfWidth = halfHeight * aspect;
        return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane,
                               farPlane) *
               viewMatrix;
    }
    // The field of view is vertical and in degrees; aspect widens it sideways.
    const Mat4 projection =
        glm::perspectiveLH_NO(glm::radians(view.fieldOfView), aspect, nearPlane, farPlane);
    return projection * viewMatrix;
}

} // namespace cw
