#include "platform/camera/CameraView.h"

#include <algorithm>

namespace cw {

CameraView BlendViews(const CameraView& a, const CameraView& b, float t) {
    const float f = std::clamp(t, 0.0f, 1.0f);
    CameraView out;
    out.position = a.position + (b.position - a.position) * f;
    // slerp takes the shortest arc (it flips b's sign when the dot product is negative).
    out.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, f));
    out.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * f;
    out.orthographicHeight =
        a.orthographicHeight + (b.orthographicHeight - a.orthographicHeight) * f;
    return out;
}

} // namespace cw
