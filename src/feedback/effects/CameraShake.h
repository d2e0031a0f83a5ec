#pragma once

// A short shake of the live camera: its follow offset swings on a fixed pattern of sines
// that dies away, and is put back exactly when the shake ends (or when another camera
// takes over). The pattern needs no random numbers, so the game's generator is untouched.
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

namespace cubeway::feedback {

class CameraShake {
public:
    static constexpr float kSeconds = 0.35f;

    // The brain whose live camera is shaken.
    void SetBrain(cw::CameraBrain& brain) { brain_ = &brain; }
    // Shakes by up to `amplitude` units (a stronger shake under way is kept).
    void Shake(float amplitude);
    void Step(float dt);
    bool Shaking() const { return age_ < kSeconds; }

private:
    void Restore();

    cw::WeakRef<cw::CameraBrain> brain_;
    cw::WeakRef<cw::VirtualCamera> camera_;
    cw::Vec3 base_{0.0f};
    float amplitude_ = 0.0f;
    float age_ = kSeconds;
};

} // namespace cubeway::feedback
