/*
 * Picks the live virtual camera, keeps the state of the blend toward it and writes the resulting
 * view into the node. LiveCamera, IsBlending, BlendProgress and View each call Refresh first, so a
 * change is noticed by whichever runs first. Compose and Progress only read that state.
 */
#include "platform/camera/CameraBrain.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"

#include <algorithm>

namespace cw {

VirtualCamera* CameraBrain::HighestPriority(World& world) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* camera : VirtualCamera::ActiveIn(world)) {
        if (!best || camera->priority > best->priority ||
            (camera->priority == best->priority &&
             camera->ActivationOrder() > best->ActivationOrder())) {
            best = camera;
        }
    }
    return best;
}

void CameraBrain::Refresh() {
    VirtualCamera* next = HighestPriority(GetWorld());
    // An empty live_ can also mean that the live camera was destroyed; hadLive_ tells this apart
    // from never having had one, so the state still gets reset.
    if (live_.Is(next) && (next || !hadLive_)) {
        return;
    }
    const Ticks now = GetWorld().GetTime().NowTicks();
    // The old view must be composed before live_ and the blend fields change, because Compose
    // reads them all. Without a previous live camera the change is a cut.
    if (next && hadLive_ && defaultBlend.seconds > 0.0f) {
        // Blend from what was on screen at this moment, which is also right when the
        // change comes in the middle of another blend.
        blendFrom_ = Compose();
        blendStart_ = now;
        blendTicks_ = SecondsToTicks(static_cast<double>(defaultBlend.seconds));
        blendEase_ = defaultBlend.ease;
    } else {
        blendFrom_.reset();
    }
    live_ = next;
    hadLive_ = next != nullptr;
}

float CameraBrain::Progress() const {
    if (!blendFrom_ || blendTicks_ <= 0) {
        return 1.0f;
    }
    const Ticks elapsed = GetWorld().GetTime().NowTicks() - blendStart_;
    // Linear fraction, before easing: 0.5 s into a 2 s blend gives 0.25.
    return std::clamp(static_cast<float>(elapsed) / static_cast<float>(blendTicks_), 0.0f, 1.0f);
}

VirtualCamera* CameraBrain::LiveCamera() {
    Refresh();
    return live_.Get();
}

bool CameraBrain::IsBlending() {
    Refresh();
    return Progress() < 1.0f;
}

float CameraBrain::BlendProgress() {
    Refresh();
    return Progress();
}

CameraView CameraBrain::Compose() const {
    const VirtualCamera* live = live_.Get();
    if (!live) {
        // The node still holds the pose OnFrame last wrote, so when the live camera vanishes the
        // picture stays put and a following blend starts from there.
        CameraView own;
        own.position = GetNode().Position();
        own.rotation = GetNode().Rotation();
        own.fieldOfView = lastFieldOfView_;
        return own;
    }
    const CameraView target = live->State();
    const float t = Progress();
    if (!blendFrom_ || t >= 1.0f) {
        return target;
    }
    return BlendViews(*blendFrom_, target, EaseValue(blendEase_, t));
}

CameraView CameraBrain::View() {
    Refresh();
    const CameraView view = Compose();
    // Dropped only after Compose has used it; from here on the live camera's view is passed
    // through unblended.
    if (Progress() >= 1.0f) {
        blendFrom_.reset();
    }
    lastFieldOfView_ = view.fieldOfView;
    return view;
}

void CameraBrain::OnFrame() {
    const CameraView view = View();
    GetNode().SetPosition(view.position);
    GetNode().SetRotation(view.rotation);
}

} // namespace cw
