/*
 * Lets callers steer a tween they have started without holding a pointer into the pool. A call
 * reaches the manager through the weak reference, then has Find match slot and serial to a live
 * record; if either step fails, nothing changes and a setter still returns the handle. Setters
 * write straight into the record or its extras. Kill, OnComplete and SetUnscaled wake the node
 * before their change, because they can alter which tween's result is seen.
 */
#include "platform/tween/TweenHandle.h"

#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenRecord.h"

#include <cmath>
#include <utility>

namespace cw {

TweenHandle::TweenHandle(TweenManager& manager, std::uint32_t index, std::uint64_t serial)
    : manager_(&manager), index_(index), serial_(serial) {}

bool TweenHandle::IsActive() const {
    TweenManager* m = manager_.Get();
    return m && m->Find(index_, serial_);
}

void TweenHandle::Kill() {
    TweenManager* m = manager_.Get();
    if (m && m->Find(index_, serial_)) {
        if (m->Verbose()) {
            GetLogger("tween").Info("{} killed", m->Describe(index_));
        }
        // Superseded tweens of its node may be seen again once it is gone.
        m->WakeNodeOf(index_);
        m->MarkDead(index_);
    }
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    TweenManager* m = manager_.Get();
    if (TweenRecord* r = m ? m->Find(index_, serial_) : nullptr) {
        r->ease = ease;
    }
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    TweenManager* m = manager_.Get();
    TweenRecord* r = m ? m->Find(index_, serial_) : nullptr;
    if (!r) {
        return *this;
    }
    // The finite test also catches NaN, for which seconds < 0 is false and which would otherwise
    // reach the tick conversion.
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        GetLogger("tween").Error(
            "SetDelay: field 'seconds' is {}; it must be a finite number of seconds >= 0, "
            "using 0",
            seconds);
        seconds = 0.0f;
    }
    if (r->started) {
        if (m->Warnings()) {
            GetLogger("tween").Warning("SetDelay on {}, which has already started; ignored",
                                       m->Describe(index_));
        }
        return *this;
    }
    r->delay = SecondsToTicks(seconds);
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    TweenManager* m = manager_.Get();
    if (TweenRecord* r = m ? m->Find(index_, serial_) : nullptr) {
        // A callback may read the node: a superseded tween must write again to be seen.
        m->WakeNodeOf(index_);
        // A delayed call keeps its function in this same field, so a callback set here replaces
        // the one given to DelayedCall.
        m->ExtrasOf(index_).onComplete = std::move(callback);
        r->extrasSet = true;
    }
    return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    TweenManager* m = manager_.Get();
    if (TweenRecord* r = m ? m->Find(index_, serial_) : nullptr) {
        // Another clock may end it before (or after) the tweens it overwrites.
        m->WakeNodeOf(index_);
        r->unscaled = unscaled;
    }
    return *this;
}

TweenHandle& TweenHandle::SetTarget(Node& node) {
    TweenManager* m = manager_.Get();
    TweenRecord* r = m ? m->Find(index_, serial_) : nullptr;
    if (!r) {
        return *this;
    }
    // True for the kinds that are started with a node. The four others start without one and can
    // be linked here, and linked again to another node later.
    const bool ownNode = r->kind != TweenKind::Call && r->kind != TweenKind::Color &&
                         r->kind != TweenKind::Fade && r->kind != TweenKind::Float;
    if (ownNode) {
        if (m->Warnings()) {
            GetLogger("tween").Warning("SetTarget on {}, which already moves its node; ignored",
                                       m->Describe(index_));
        }
        return *this;
    }
    r->node.Reset(&node);
    // Stays true after the node is destroyed, which tells a lost node from a tween that never had
    // one.
    r->hasNode = true;
    return *this;
}

Node* TweenHandle::Target() const {
    TweenManager* m = manager_.Get();
    const TweenRecord* r = m ? m->Find(index_, serial_) : nullptr;
    return r ? r->node.Get() : nullptr;
}

} // namespace cw
