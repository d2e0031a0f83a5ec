// The per-frame walk of the TweenManager: starting, stepping, completing and releasing
// tweens. Nothing here allocates while a tween runs.
#include "platform/runtime/Material.h"
#include "platform/runtime/Node.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/tween/EaseCurves.h"
#include "platform/tween/Shake.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenRecord.h"

#include <exception>
#include <utility>

namespace cw {

namespace {

const Logger& Log() {
    return GetLogger("tween");
}

Quat ToQuat(const Vec4& v) {
    return Quat{v.w, v.x, v.y, v.z};
}
Vec4 ToVec4(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

[[gnu::always_inline]] inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
[[gnu::always_inline]] inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

} // namespace

// Finishes the in-place compaction of order_ however the walk ends: entries not reached
// (because a callback threw) stay for the next Update.
struct TweenManager::WalkGuard {
    TweenManager& m;
    explicit WalkGuard(TweenManager& manager) : m(manager) {
        m.walking_ = true;
        m.walkRead_ = 0;
        m.walkWrite_ = 0;
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;
    ~WalkGuard() {
        for (std::size_t i = m.walkRead_; i < m.order_.size(); ++i) {
            if (i == m.walkRead_ && m.currentGone_) {
                continue;
            }
            m.order_[m.walkWrite_++] = m.order_[i];
        }
        m.order_.resize(m.walkWrite_);
        m.walking_ = false;
    }
};

void TweenManager::MergeStarted() {
    for (const std::uint32_t index : started_) {
        if (records_[index].state == SlotState::Dead) {
            Release(index);
        } else {
            order_.push_back(index);
            flags_[index].listed = true;
        }
    }
    started_.clear();
}

// Reads the start value from the target; false when the target is gone.
bool TweenManager::Begin(std::uint32_t index) {
    TweenRecord& r = records_[index];
    TweenExtras& x = ExtrasOf(index);
    Node* node = nullptr;
    if (r.hasNode) {
        node = r.node.Get();
        if (!node) {
            return false;
        }
    }
    if (Verbose()) {
        Log().Info("{} started", Describe(index));
    }
    switch (r.kind) {
    case TweenKind::Call:
        return true;
    case TweenKind::Move:
        // The write that follows in this step marks the node moved.
        r.from = node->PositionBeforeMove();
        return true;
    case TweenKind::MoveAxis:
        r.from.x = node->Position()[r.axis];
        return true;
    case TweenKind::Rotate:
        r.SetFrom4(ToVec4(node->Rotation()));
        return true;
    case TweenKind::RotateEuler:
    case TweenKind::LocalRotateEuler: {
        const Vec3 from =
            r.kind == TweenKind::RotateEuler ? node->EulerAngles() : node->LocalEulerAngles();
        r.from = from;
        r.to = EulerPathEnd(from, x.exactEnd, r.mode);
        return true;
    }
    case TweenKind::ShakePosition:
    case TweenKind::ShakeScale:
        x.shake.base = r.kind == TweenKind::ShakePosition ? node->Position() : node->LocalScale();
        BeginShake(x.shake, random_);
        return true;
    case TweenKind::Color:
    case TweenKind::Fade: {
        const auto material = x.material.lock();
        if (!material) {
            return false;
        }
        r.SetFrom4(material->GetColor(x.property));
        return true;
    }
    case TweenKind::Float: {
        float value = 0.0f;
        if (Guarded([&] { value = x.getter(); }, r.serial, "getter")) {
            records_[index].from.x = value;
        } else {
            MarkDead(index); // Step releases it
        }
        return true;
    }
    }
    return true;
}

// Writes the value at eased progress (exactly the end value when final); false when the
// target is gone.
[[gnu::always_inline]] inline bool TweenManager::Write(std::uint32_t index, float eased,
                                                       bool final) {
    TweenRecord& r = records_[index];
    Node* node = nullptr;
    if (r.hasNode) {
        node = r.node.Get();
        if (!node) {
            return false;
        }
    }
    switch (r.kind) {
    case TweenKind::Call:
        return true;
    case TweenKind::Move:
        node->SetPosition(final ? r.to : Lerp(r.from, r.to, eased));
        return true;
    case TweenKind::MoveAxis: {
        Vec3 p = node->Position();
        p[r.axis] = final ? r.to.x : Lerp(r.from.x, r.to.x, eased);
        node->SetPosition(p);
        return true;
    }
    case TweenKind::Rotate:
        node->SetRotation(final ? ToQuat(r.To4())
                                : glm::slerp(ToQuat(r.From4()), ToQuat(r.To4()), eased));
        return true;
    case TweenKind::RotateEuler:
    case TweenKind::LocalRotateEuler: {
        const Quat q = EulerDegrees(final ? ExtrasOf(index).exactEnd : Lerp(r.from, r.to, eased));
        if (r.kind == TweenKind::RotateEuler) {
            node->SetRotation(q);
        } else {
            node->SetLocalRotation(q);
        }
        return true;
    }
    case TweenKind::ShakePosition:
    case TweenKind::ShakeScale: {
        ShakeState& shake = ExtrasOf(index).shake;
        const Vec3 value = final ? shake.base : shake.base + ShakeOffset(shake, eased, random_);
        if (r.kind == TweenKind::ShakePosition) {
            node->SetPosition(value);
        } else {
            node->SetLocalScale(value);
        }
        return true;
    }
    case TweenKind::Color:
    case TweenKind::Fade: {
        TweenExtras& x = ExtrasOf(index);
        const auto material = x.material.lock();
        if (!material) {
            return false;
        }
        Vec4 color;
        if (r.kind == TweenKind::Color) {
            color = final ? r.To4() : r.From4() + (r.To4() - r.From4()) * eased;
        } else {
            color = material->GetColor(x.property);
            color.w = final ? r.toW : Lerp(r.fromW, r.toW, eased);
        }
        material->SetColor(color, x.property);
        return true;
    }
    case TweenKind::Float: {
        const float value = final ? r.to.x : Lerp(r.from.x, r.to.x, eased);
        TweenExtras& x = ExtrasOf(index);
        if (!Guarded([&] { x.setter(value); }, r.serial, "setter")) {
            MarkDead(index); // Step releases it
        }
        return true;
    }
    }
    return true;
}

// The step of nearly every live tween in the game (a follow tween between its start and
// its end): the same as Step, without the cases it cannot meet. False, having changed
// nothing, when the tween is any other case (Step then takes it).
[[gnu::always_inline]] inline bool TweenManager::StepRunningMove(TweenRecord& r, Ticks scaled) {
    if (r.kind != TweenKind::Move || !r.started || r.unscaled || r.state != SlotState::Live) {
        return false;
    }
    const Ticks elapsed = r.elapsed + scaled;
    if (elapsed >= r.duration) {
        return false; // the final write and the completion
    }
    Node* node = r.node.Get();
    if (node == nullptr) {
        return false; // lost
    }
    r.elapsed = elapsed;
    // A position write runs no user code, so the tween is still live after it.
    node->SetPosition(
        Lerp(r.from, r.to, EaseAt(r.ease, static_cast<float>(elapsed) * r.inverseDuration)));
    return true;
}

// The first step of a follow tween (a Move that begins in this step and does not end in
// it): the same as Step, without the cases it cannot meet. False, having changed nothing,
// when the tween is any other case (Step then takes it).
[[gnu::noinline]] bool TweenManager::BeginMove(std::uint32_t index, Ticks scaled) {
    TweenRecord& r = records_[index];
    if (r.kind != TweenKind::Move || r.started || r.unscaled || r.state != SlotState::Live ||
        Verbose()) {
        return false;
    }
    const Ticks elapsed = r.elapsed + scaled;
    if (elapsed < r.delay || elapsed - r.delay >= r.duration) {
        return false; // still waiting, or its final write and completion at once
    }
    Node* node = r.node.Get();
    if (node == nullptr) {
        return false; // lost
    }
    r.elapsed = elapsed - r.delay;
    r.started = true;
    // The write that follows marks the node moved; neither runs user code.
    r.from = node->PositionBeforeMove();
    node->SetPosition(
        Lerp(r.from, r.to, EaseAt(r.ease, static_cast<float>(r.elapsed) * r.inverseDuration)));
    Supersede(index);
    return true;
}

// Advances one tween; false when it has left the walk (completed, killed or lost). Out of
// line, so that the walk's loop around the short path keeps its values in registers.
[[gnu::noinline]] bool TweenManager::Step(std::uint32_t index, Ticks scaled, Ticks unscaled) {
    bool begun = false;
    {
        TweenRecord& r = records_[index];
        if (r.state == SlotState::Dead) {
            Release(index);
            return false;
        }
        r.elapsed += r.unscaled ? unscaled : scaled;
        if (!r.started) {
            if (r.elapsed < r.delay) {
                return true;
            }
            r.elapsed -= r.delay;
            r.started = true;
            if (!Begin(index)) {
                Lost(index);
                return false;
            }
            begun = true;
        }
    }
    // Begin may have run user code (a getter) that killed the tween or grew the pool.
    const TweenRecord& r = records_[index];
    if (r.state == SlotState::Dead) {
        Release(index);
        return false;
    }
    const bool final = r.elapsed >= r.duration;
    const float eased =
        final ? 1.0f : EaseAt(r.ease, static_cast<float>(r.elapsed) * r.inverseDuration);
    if (!Write(index, eased, final)) {
        Lost(index);
        return false;
    }
    if (records_[index].state == SlotState::Dead) {
        Release(index);
        return false;
    }
    if (final) {
        Complete(index);
        return false;
    }
    if (begun && r.kind == TweenKind::Move) {
        Supersede(index);
    }
    return true;
}

void TweenManager::Update(const Time& time) {
    if (walking_) {
        Log().Error("Update called from inside Update; ignored");
        return;
    }
    if (time.Paused()) {
        return; // a paused game: nothing on either clock moves
    }
    MergeWoken(); // left by a walk a callback broke off
    MergeStarted();
    const Ticks scaled = time.DeltaTicks();
    const Ticks unscaled = time.UnscaledDeltaTicks();
    rejoined_.clear(); // left by a walk a callback broke off
    if (shadows_ > 0) {
        if (const std::uint64_t below = SeenBelow(scaled, unscaled); below > 0) {
            WakeBelow(below);
        }
    }
    shadowClock_ += scaled;
    EndDueShadows();
    {
        WalkGuard guard{*this};
        // order_ does not grow during the walk: tweens started now wait in started_. The
        // positions are kept in locals (a member would be stored and read again for every
        // tween, one chain through memory across the whole walk) and copied to the guard's
        // members before anything that could throw.
        const std::size_t count = order_.size();
        std::size_t read = 0;
        std::size_t write = 0;
        for (; read < count; ++read) {
            const std::uint32_t index = order_[read];
            if (flags_[index].shadow) {
                // Superseded since its entry was written: it has left the walk.
                flags_[index].listed = false;
                continue;
            }
            walkRead_ = read;
            walkWrite_ = write;
            if (StepRunningMove(records_[index], scaled) || BeginMove(index, scaled)) {
                order_[write++] = index;
                continue;
            }
            current_ = index;
            currentGone_ = false;
            const bool keep = Step(index, scaled, unscaled);
            currentGone_ = false;
            if (keep) {
                order_[write++] = index;
            }
        }
        walkRead_ = read;
        walkWrite_ = write;
    }
    MergeWoken();
    SupersedeRejoined();
    if (!settings_.recycle && order_.empty() && started_.empty() && shadows_ == 0) {
        ClearCachedTweens();
    }
}

void TweenManager::Complete(std::uint32_t index) {
    std::function<void()> callback;
    if (records_[index].extrasSet) {
        callback = std::move(ExtrasOf(index).onComplete);
    }
    const std::uint64_t serial = records_[index].serial;
    if (Verbose()) {
        Log().Info("{} completed", Describe(index));
    }
    MarkDead(index);
    Release(index);
    // The slot is free before the callback runs: the callback may start new tweens.
    if (callback) {
        Guarded(callback, serial, "completion callback");
    }
}

void TweenManager::Lost(std::uint32_t index) {
    if (settings_.safeMode) {
        if (Verbose()) {
            Log().Info("{} stopped: its target was destroyed", Describe(index));
        }
    } else {
        Log().Error("{} stopped: its target was destroyed", Describe(index));
    }
    MarkDead(index);
    Release(index);
}

void TweenManager::MarkDead(std::uint32_t index) {
    TweenRecord& r = records_[index];
    if (r.state != SlotState::Live) {
        return;
    }
    r.state = SlotState::Dead;
    if (r.kind == TweenKind::Call) {
        --liveCalls_;
    } else {
        --liveTweens_;
    }
    // The callbacks of the tween being stepped may be running; Release drops them.
    if (!(walking_ && index == current_)) {
        ResetExtras(index);
    }
    if (flags_[index].shadow) {
        WheelRemove(index);
        flags_[index].shadow = false;
        --shadows_;
        if (!flags_[index].listed) {
            Release(index); // no walk will reach it
        }
    }
}

void TweenManager::Release(std::uint32_t index) {
    TweenRecord& r = records_[index];
    r.state = SlotState::Free;
    r.serial = 0;
    flags_[index].listed = false;
    if (r.kind == TweenKind::Move) {
        UnlinkMove(index);
    }
    r.node.Reset();
    ResetExtras(index);
    free_.push_back(index);
    if (walking_ && index == current_) {
        currentGone_ = true;
    }
}

void TweenManager::ResetExtras(std::uint32_t index) {
    TweenRecord& r = records_[index];
    if (!r.extrasSet) {
        return;
    }
    r.extrasSet = false;
    TweenExtras& x = ExtrasOf(index);
    x.onComplete = nullptr;
    x.getter = nullptr;
    x.setter = nullptr;
    x.material.reset();
    x.property.clear();
}

// Runs user code of a tween. In safe mode an exception is logged and reported as false;
// otherwise it reaches the caller of Update.
template <typename F> bool TweenManager::Guarded(F&& call, std::uint64_t serial, const char* what) {
    if (!settings_.safeMode) {
        call();
        return true;
    }
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        Log().Error("tween {}: {} threw: {}", serial, what, e.what());
    } catch (...) {
        Log().Error("tween {}: {} threw", serial, what);
    }
    return false;
}

} // namespace cw
