/*
 * Jolts the live camera by moving its follow offset around a saved base for kSeconds. Shake picks
 * the camera and saves the base, Step writes the base plus a fading offset, and Restore puts the
 * base back when time is up or another camera goes live.
 */
#include "feedback/effects/CameraShake.h"

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

namespace cubeway::feedback {

void CameraShake::Shake(float amplitude) {
    cw::CameraBrain* brain = brain_.Get();
    cw::VirtualCamera* live = brain ? brain->LiveCamera() : nullptr;
    if (live == nullptr) {
        return;
    }
    if (Shaking()) {
        if (camera_.Get() != live) {
            Restore();
        } else {
            // Strength left is judged by a linear fade: a shake of 0.4 at half time counts as 0.2,
            // so a new 0.1 is ignored and a new 0.3 takes over.
            const float left = amplitude_ * (1.0f - age_ / kSeconds);
            if (left > amplitude) {
                return;
            }
        }
    }
    // The base is saved only when no shake runs; saving it mid-shake would make the displaced
    // offset the new rest position.
    if (!Shaking()) {
        camera_ = live;
        base_ = live->followOffset;
    }
    amplitude_ = amplitude;
    age_ = 0.0f;
}

void CameraShake::Restore() {
    if (cw::VirtualCamera* camera = camera_.Get()) {
        camera->followOffset = base_;
    }
    age_ = kSeconds;
}

void CameraShake::Step(float dt) {
    if (!Shaking()) {
        return;
    }
    cw::CameraBrain* brain = brain_.Get();
    cw::VirtualCamera* camera = camera_.Get();
    if (camera == nullptr || brain == nullptr || brain->LiveCamera() != camera) {
        Restore();
        return;
    }
    age_ += dt;
    if (age_ >= kSeconds) {
        Restore();
        return;
    }
    const float t = age_ / kSeconds;
    // Squaring makes the jolt die down quickly: at half time a quarter of the amplitude is left.
    const float fade = (1.0f - t) * (1.0f - t);
    const float a = amplitude_ * fade;
    // Two frequencies per axis that never line up: it reads as a jolt, not a wobble.
    const cw::Vec3 offset{a * std::sin(age_ * 71.0f) * 0.8f,
                          a * std::sin(age_ * 53.0f + 1.3f) * 0.6f,
                          a * std::sin(age_ * 37.0f + 2.1f) * 0.3f};
    camera->followOffset = base_ + offset;
}

} // namespace cubeway::feedback
