#pragma once

// A handle to one tween or delayed call, returned by the TweenManager's start calls.
#include "platform/runtime/WeakRef.h"
#include "platform/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace cw {

class Node;
class TweenManager;

// Names one tween by its pool slot and serial number. Once the tween has completed or
// been killed (and its slot possibly reused by another tween) every call is a safe
// no-op; the same holds when the manager itself is gone. Setters return the handle so
// that they chain: tweens.Move(n, p, 0.5f).SetEase(Ease::OutBack).OnComplete(f);
class TweenHandle {
public:
    // An empty handle, naming no tween.
    TweenHandle() = default;

    // True while the tween exists: waiting for its delay or running.
    bool IsActive() const;
    // Stops the tween where it is, without completing it (no final value, no callback).
    void Kill();

    // The curve of the tween's progress (Unset behaves as OutQuad).
    TweenHandle& SetEase(Ease ease);
    // Seconds to wait before the tween starts; ignored (with a warning) once started.
    TweenHandle& SetDelay(float seconds);
    // Called once, right after the final value is written (replaces an earlier one).
    TweenHandle& OnComplete(std::function<void()> callback);
    // Steps the tween with unscaled time (true) or with scaled game time (false).
    TweenHandle& SetUnscaled(bool unscaled = true);
    // Same as SetUnscaled: ignoreTimeScale true runs on unscaled time.
    TweenHandle& SetUpdate(bool ignoreTimeScale) { return SetUnscaled(ignoreTimeScale); }
    // Links a tween that has no node of its own (material, value, delayed call) to a
    // node: Kill(node) then kills it, and it stops when the node is destroyed.
    TweenHandle& SetTarget(Node& node);

    // The node the tween moves or is linked to, or nullptr.
    Node* Target() const;

private:
    friend class TweenManager;
    TweenHandle(TweenManager& manager, std::uint32_t index, std::uint64_t serial);

    WeakRef<TweenManager> manager_;
    std::uint32_t index_ = 0;
    std::uint64_t serial_ = 0;
};

} // namespace cw
