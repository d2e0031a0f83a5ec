#pragma once

// The camera brain sits on the scene's real camera and decides what it sees: the view of
// the live virtual camera (see VirtualCamera.h). When the live camera changes, the brain
// blends from the view it showed at that moment to the new camera's view over the blend
// time, along the blend's ease; the first live camera is cut to. The brain writes the
// view into its own node's pose every frame, and View() gives it (with the field of
// view) to whoever draws: the renderer, or nothing in a headless run.
#include "platform/camera/CameraView.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/WeakRef.h"
#include "platform/tween/Ease.h"

#include <optional>

namespace cw {

class VirtualCamera;
class World;

// How the brain moves from one live camera to the next.
struct CameraBlend {
    // Seconds of game time; 0 or less cuts at once.
    float seconds = 2.0f;
    Ease ease = Ease::InOutSine;
};

class CameraBrain final : public Component {
public:
    // The blend used for every change of the live camera.
    CameraBlend defaultBlend;

    // The live virtual camera of the world, or nullptr when none is active.
    VirtualCamera* LiveCamera();
    // True while a blend toward the live camera is under way.
    bool IsBlending();
    // Fraction of the current blend done (1 when not blending).
    float BlendProgress();
    // The view now: the live camera's, or the blend toward it; the brain's own node's pose
    // when no virtual camera is live.
    CameraView View();

    // The live camera of highest priority among the active virtual cameras of a world
    // (ties to the one activated last), or nullptr.
    static VirtualCamera* HighestPriority(World& world);

    // Follows the live camera and writes the view into the brain's node.
    void OnFrame() override;

private:
    // Notices a change of live camera (starting a blend) as of the current game time.
    void Refresh();
    float Progress() const;
    // The view from the live camera and the blend as they stand.
    CameraView Compose() const;

    WeakRef<VirtualCamera> live_;
    // The view the blend starts from, while blending.
    std::optional<CameraView> blendFrom_;
    Ticks blendStart_ = 0;
    Ticks blendTicks_ = 0;
    Ease blendEase_ = Ease::InOutSine;
    bool hadLive_ = false;
    // Kept for the frames in which no virtual camera is live.
    float lastFieldOfView_ = 60.0f;
};

} // namespace cw
