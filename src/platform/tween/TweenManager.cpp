/*
 * Keeps tweens and delayed calls in a pool of reusable slots, and starts, finds and kills them. A
 * start call checks its arguments, takes a slot from Acquire, writes its end values into the
 * record or the slot's extras, and returns a handle made of slot index and serial. New slots enter
 * started_; killing searches that list and order_, plus the superseded Move tweens, which are in
 * neither. Records move when the pool grows, so code here passes indices around and looks the
 * record up again.
 */
#include "platform/tween/TweenManager.h"

#include "platform/runtime/Node.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/tween/Shake.h"
#include "platform/tween/TweenRecord.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace cw {

namespace {

const Logger& Log() {
    return GetLogger("tween");
}

// The names follow the public start calls, so Float reads "To"; RotateEuler keeps its own name to
// tell it from the quaternion Rotate. With no default case, a compiler can warn when a new kind is
// left out, and "?" is reached just for a value outside the enum.
const char* KindName(TweenKind kind) {
    switch (kind) {
    case TweenKind::Call:
        return "DelayedCall";
    case TweenKind::Move:
        return "Move";
    case TweenKind::MoveAxis:
        return "MoveAxis";
    case TweenKind::Rotate:
        return "Rotate";
    case TweenKind::RotateEuler:
        return "RotateEuler";
    case TweenKind::LocalRotateEuler:
        return "LocalRotate";
    case TweenKind::ShakePosition:
        return "ShakePosition";
    case TweenKind::ShakeScale:
        return "ShakeScale";
    case TweenKind::Color:
        return "Color";
    case TweenKind::Fade:
        return "Fade";
    case TweenKind::Float:
        return "To";
    }
    return "?";
}

// Copies the components by name, so the order x, y, z, w does not depend on how the quaternion is
// laid out in memory.
Vec4 ToVec4(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// A duration or delay in seconds that must be finite and not negative.
Ticks CheckedTicks(float seconds, const char* call, const char* field) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Log().Error("{}: field '{}' is {}; it must be a finite number of seconds >= 0, using 0",
                    call, field, seconds);
        return 0;
    }
    return SecondsToTicks(seconds);
}

} // namespace

// Runs Init with its default settings, so the pool has its arrays before the first start call. A
// later Init keeps the records that exist, as reserving does not remove any.
TweenManager::TweenManager(Random& random) : random_(random) {
    Init();
}

// Defined here, where TweenRecord.h is included, so that destroying the records and extras sees
// complete types.
TweenManager::~TweenManager() = default;

// ---- set-up -----------------------------------------------------------------------------

void TweenManager::Init(const TweenSettings& settings) {
    settings_ = settings;
    SetCapacity(settings.tweenCapacity, settings.sequenceCapacity);
    if (Verbose()) {
        Log().Info("init: recycle {}, safe mode {}, capacity {} tweens / {} sequences",
                   settings_.recycle ? "on" : "off", settings_.safeMode ? "on" : "off",
                   settings_.tweenCapacity, settings_.sequenceCapacity);
    }
}

void TweenManager::SetCapacity(std::size_t tweens, std::size_t sequences) {
    settings_.tweenCapacity = tweens;
    settings_.sequenceCapacity = sequences;
    // A new limit may be warned about once more. Lowering the limit does not shrink the pool,
    // since Reserve only adds room; it just moves the point at which Acquire warns.
    warnedCapacity_ = false;
    Reserve(tweens);
}

void TweenManager::Reserve(std::size_t slots) {
    records_.reserve(slots);
    // The index lists never hold more entries than there are slots, so reserving them to
    // the pool's capacity keeps the walk free of allocations.
    const std::size_t capacity = records_.capacity();
    free_.reserve(capacity);
    order_.reserve(capacity);
    started_.reserve(capacity);
    // Resized, not just reserved, because these arrays are indexed by slot, and Acquire hands out
    // slots up to the records' capacity without coming back here.
    dueNext_.resize(capacity, NodeTable::kNone);
    duePrev_.resize(capacity, NodeTable::kNone);
    dueAt_.resize(capacity, 0);
    // The bucket count does not depend on the pool's size, so the wheel is filled once. Filling it
    // again on growth would lose the entries it holds.
    if (wheel_.empty()) {
        wheel_.assign(kWheelBuckets, NodeTable::kNone);
    }
    ending_.reserve(capacity);
    flags_.resize(capacity);
    woken_.reserve(capacity);
    rejoined_.reserve(capacity);
    wokenOrder_.reserve(capacity);
    // The chunks themselves are made as the pool reaches them (see Acquire): the game
    // clears and reserves the pool at every load, and building thousands of extras that
    // only a few hundred tweens use cost more than the load's other tween work.
    extraChunks_.reserve((capacity + kChunk - 1) / kChunk);
}

void TweenManager::ClearCachedTweens() {
    // The walk in Update works with slots and lists that the code below shrinks and may move.
    if (walking_) {
        if (Warnings()) {
            Log().Warning("ClearCachedTweens called during Update; ignored");
        }
        return;
    }
    // Slots are named by index, so only free slots at the end of the pool can go.
    while (!records_.empty() && records_.back().state == SlotState::Free) {
        records_.pop_back();
    }
    // Rebuilt from the remaining records, because the old list may still name slots that were just
    // removed.
    free_.clear();
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        if (records_[i].state == SlotState::Free) {
            free_.push_back(i);
        }
    }
    records_.shrink_to_fit();
    free_.shrink_to_fit();
    order_.shrink_to_fit();
    started_.shrink_to_fit();
    // Rounded up, so a partly used last chunk is kept: with chunks of 64, 65 slots would need (65
    // + 63) / 64 = 2.
    const std::size_t chunks = (records_.size() + kChunk - 1) / kChunk;
    extraChunks_.resize(chunks);
    extraChunks_.shrink_to_fit();
    // Brings the lists and the arrays indexed by slot back in step with the records' new capacity.
    Reserve(records_.size());
}

// The mark is compared with serials, which rise by one per start, so "before" refers to creation
// and not to the end of a delay. All slots are scanned, which also finds superseded tweens that
// are in no list; the result is in slot order. An entry with hasNode true and a null node had its
// node destroyed.
std::vector<TweenManager::LiveTween> TweenManager::LiveStartedBefore(std::uint64_t mark) const {
    std::vector<LiveTween> live;
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        const TweenRecord& r = records_[i];
        if (r.state == SlotState::Live && r.serial < mark) {
            live.push_back({r.serial, r.node.Get(), r.hasNode, Describe(i)});
        }
    }
    return live;
}

// Counts free slots too, so this is not the number of live tweens.
std::size_t TweenManager::PoolSize() const {
    return records_.size();
}

std::size_t TweenManager::PoolCapacity() const {
    return records_.capacity();
}

// ---- creation ---------------------------------------------------------------------------

std::uint32_t TweenManager::Acquire(TweenKind kind, Node* node, float seconds, const char* call) {
    std::uint32_t index = 0;
    if (!free_.empty()) {
        // The slot freed last is reused first.
        index = free_.back();
        free_.pop_back();
        // Tweens are mostly started in runs (a follow tween per display cube): the next
        // start's record is fetched while this one is filled.
        if (!free_.empty()) {
            PrefetchRecord(records_[free_.back()]);
        }
    } else {
        if (records_.size() == records_.capacity()) {
            if (!warnedCapacity_ && records_.size() >= settings_.tweenCapacity && Warnings()) {
                Log().Warning("more than {} tweens at once: the pool grows (raise the capacity "
                              "with SetCapacity to reserve it up front)",
                              settings_.tweenCapacity);
            }
            // Set from the size rather than simply to true: after ClearCachedTweens has shrunk the
            // pool, growth that is still below the limit clears the flag, and passing the limit
            // later warns again.
            warnedCapacity_ = records_.size() >= settings_.tweenCapacity;
            // Doubling keeps the cost of moving records small per start: 64, 128, 256 and so on.
            // It invalidates every TweenRecord pointer and reference held so far.
            Reserve(records_.empty() ? 64 : records_.size() * 2);
        }
        index = static_cast<std::uint32_t>(records_.size());
        records_.emplace_back();
        // New indices rise one at a time, so at most one chunk is missing. Chunks are separate
        // allocations, so extras already in use stay where they are when another is added.
        if (index / kChunk >= extraChunks_.size()) {
            extraChunks_.push_back(std::make_unique<TweenExtras[]>(kChunk));
        }
    }
    // Made again in place, from its members' initialisers alone (assigning a new record
    // built one on the stack and copied it; a value-initialised one is first cleared whole
    // by a slow string instruction).
    TweenRecord* slot = &records_[index];
    std::destroy_at(slot);
    TweenRecord& r = *::new (static_cast<void*>(slot)) TweenRecord;
    // A shadow flag left by the slot's last tween would make Kill treat the new one as superseded.
    flags_[index] = {};
    // A fresh serial turns handles to the slot's earlier tween stale. Zero must not be given out,
    // as Find takes it for an empty handle.
    r.serial = nextSerial_++;
    r.kind = kind;
    r.state = SlotState::Live;
    r.duration = CheckedTicks(seconds, call, "seconds");
    // A zero duration gets 0 instead of a division by zero; 50 ticks give 0.02.
    r.inverseDuration =
        r.duration > 0 ? static_cast<float>(1.0 / static_cast<double>(r.duration)) : 0.0f;
    if (node) {
        r.node.Reset(node);
        r.hasNode = true;
        // Single-axis moves have the kind MoveAxis and are not linked here. The record's node must
        // already be set at this point.
        if (kind == TweenKind::Move) {
            LinkMove(index, *node);
        }
    }
    started_.push_back(index);
    if (kind == TweenKind::Call) {
        ++liveCalls_;
    } else {
        ++liveTweens_;
    }
    if (Verbose()) {
        // Logged before the start call has filled in its end values, so only kind, node and
        // duration can be shown.
        Log().Info("{} created ({} s)", Describe(index), TicksToSeconds(r.duration));
    }
    return index;
}

TweenHandle TweenManager::HandleOf(std::uint32_t index) {
    return TweenHandle{*this, index, records_[index].serial};
}

TweenHandle TweenManager::Move(Node& node, const Vec3& to, float seconds) {
    const auto index = Acquire(TweenKind::Move, &node, seconds, "Move");
    records_[index].to = to;
    return HandleOf(index);
}

TweenHandle TweenManager::MoveX(Node& node, float to, float seconds) {
    const auto index = Acquire(TweenKind::MoveAxis, &node, seconds, "MoveX");
    // The end value of a single-axis move is in to.x whatever the axis, and axis says which
    // coordinate it is for: MoveZ to 5 stores to.x = 5 and axis = 2.
    records_[index].to.x = to;
    records_[index].axis = 0;
    return HandleOf(index);
}

TweenHandle TweenManager::MoveY(Node& node, float to, float seconds) {
    const auto index = Acquire(TweenKind::MoveAxis, &node, seconds, "MoveY");
    records_[index].to.x = to;
    records_[index].axis = 1;
    return HandleOf(index);
}

TweenHandle TweenManager::MoveZ(Node& node, float to, float seconds) {
    const auto index = Acquire(TweenKind::MoveAxis, &node, seconds, "MoveZ");
    records_[index].to.x = to;
    records_[index].axis = 2;
    return HandleOf(index);
}

TweenHandle TweenManager::Rotate(Node& node, const Quat& to, float seconds) {
    const auto index = Acquire(TweenKind::Rotate, &node, seconds, "Rotate");
    // Normalized because only unit quaternions stand for plain rotations; callers may pass one
    // that has drifted.
    records_[index].SetTo4(ToVec4(glm::normalize(to)));
    return HandleOf(index);
}

TweenHandle TweenManager::StartEuler(TweenKind kind, Node& node, const Vec3& eulerDegrees,
                                     float seconds, RotateMode mode, const char* call) {
    const auto index = Acquire(kind, &node, seconds, call);
    records_[index].mode = mode;
    // The angles are stored as given. The path also depends on the mode and on the angles the node
    // starts from, which are not read here.
    ExtrasOf(index).exactEnd = eulerDegrees;
    return HandleOf(index);
}

TweenHandle TweenManager::Rotate(Node& node, const Vec3& eulerDegrees, float seconds,
                                 RotateMode mode) {
    return StartEuler(TweenKind::RotateEuler, node, eulerDegrees, seconds, mode, "Rotate");
}

TweenHandle TweenManager::LocalRotate(Node& node, const Vec3& eulerDegrees, float seconds,
                                      RotateMode mode) {
    return StartEuler(TweenKind::LocalRotateEuler, node, eulerDegrees, seconds, mode,
                      "LocalRotate");
}

TweenHandle TweenManager::StartShake(TweenKind kind, Node& node, float seconds,
                                     const Vec3& strength, int vibrato, float randomness,
                                     bool snapping, bool fadeOut, const char* call) {
    // Bad values are logged and replaced before a slot is taken, so a shake with wrong settings
    // still starts.
    if (vibrato < 1) {
        Log().Error("{}: field 'vibrato' is {}; it must be at least 1, using 1", call, vibrato);
        vibrato = 1;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is rejected as well.
    if (!(randomness >= 0.0f && randomness <= 180.0f)) {
        Log().Error("{}: field 'randomness' is {}; it must be 0 to 180 degrees, using 90", call,
                    randomness);
        randomness = 90.0f;
    }
    const auto index = Acquire(kind, &node, seconds, call);
    ShakeState& shake = ExtrasOf(index).shake;
    // Extras are reused along with their slot, so an earlier shake's part and direction must be
    // cleared first.
    shake = ShakeState{};
    shake.strength = strength;
    shake.randomness = randomness;
    shake.snapping = snapping;
    shake.fadeOut = fadeOut;
    // Uses the checked duration, not the raw argument, so an invalid length counts as 0. A vibrato
    // of 10 over 0.5 seconds gives 5 parts; over 0.1 seconds it gives 1, raised to the minimum of
    // 2.
    shake.segments =
        ShakeSegments(static_cast<float>(TicksToSeconds(records_[index].duration)), vibrato);
    return HandleOf(index);
}

TweenHandle TweenManager::ShakePosition(Node& node, float seconds, const Vec3& strength,
                                        int vibrato, float randomness, bool snapping,
                                        bool fadeOut) {
    return StartShake(TweenKind::ShakePosition, node, seconds, strength, vibrato, randomness,
                      snapping, fadeOut, "ShakePosition");
}

TweenHandle TweenManager::ShakePosition(Node& node, float seconds, float strength, int vibrato,
                                        float randomness, bool snapping, bool fadeOut) {
    return ShakePosition(node, seconds, Vec3{strength}, vibrato, randomness, snapping, fadeOut);
}

TweenHandle TweenManager::ShakeScale(Node& node, float seconds, const Vec3& strength, int vibrato,
                                     float randomness, bool snapping, bool fadeOut) {
    return StartShake(TweenKind::ShakeScale, node, seconds, strength, vibrato, randomness, snapping,
                      fadeOut, "ShakeScale");
}

TweenHandle TweenManager::ShakeScale(Node& node, float seconds, float strength, int vibrato,
                                     float randomness, bool snapping, bool fadeOut) {
    return ShakeScale(node, seconds, Vec3{strength}, vibrato, randomness, snapping, fadeOut);
}

TweenHandle TweenManager::StartMaterial(TweenKind kind, const std::shared_ptr<Material>& material,
                                        const Vec4& to, float seconds, std::string property,
                                        const char* call) {
    // The empty handle returned here names no tween, so setters chained onto it do nothing.
    if (!material) {
        Log().Error("{}: field 'material' is empty; no tween started", call);
        return {};
    }
    if (property.empty()) {
        Log().Error("{}: field 'property' is empty; using {}", call, Material::kBaseColor);
        property = Material::kBaseColor;
    }
    const auto index = Acquire(kind, nullptr, seconds, call);
    records_[index].SetTo4(to);
    TweenExtras& extras = ExtrasOf(index);
    // The extras share ownership, so the material outlives the caller's own pointer while it is
    // held here.
    extras.material = material;
    extras.property = std::move(property);
    // Set wherever a function or a shared pointer goes into the extras; Euler angles and shake
    // state, which are plain values, leave it alone.
    records_[index].extrasSet = true;
    return HandleOf(index);
}

TweenHandle TweenManager::Color(const std::shared_ptr<Material>& material, const Vec4& to,
                                float seconds, std::string property) {
    return StartMaterial(TweenKind::Color, material, to, seconds, std::move(property), "Color");
}

TweenHandle TweenManager::Fade(const std::shared_ptr<Material>& material, float alpha,
                               float seconds, std::string property) {
    // The target alpha goes into w, its place in a colour; the zeros only fill the other
    // components.
    return StartMaterial(TweenKind::Fade, material, Vec4{0.0f, 0.0f, 0.0f, alpha}, seconds,
                         std::move(property), "Fade");
}

TweenHandle TweenManager::To(std::function<float()> getter, std::function<void(float)> setter,
                             float to, float seconds) {
    if (!getter || !setter) {
        // Names the getter when both are empty.
        Log().Error("To: field '{}' is empty; no tween started", getter ? "setter" : "getter");
        return {};
    }
    const auto index = Acquire(TweenKind::Float, nullptr, seconds, "To");
    records_[index].to.x = to;
    TweenExtras& extras = ExtrasOf(index);
    extras.getter = std::move(getter);
    extras.setter = std::move(setter);
    records_[index].extrasSet = true;
    return HandleOf(index);
}

TweenHandle TweenManager::DelayedCall(float seconds, std::function<void()> callback,
                                      bool ignoreTimeScale) {
    // The wait is the tween's duration, not its delay, and the callback is its completion
    // callback. It starts without a node, so Kill(node) reaches it only after SetTarget on the
    // handle.
    const auto index = Acquire(TweenKind::Call, nullptr, seconds, "DelayedCall");
    records_[index].unscaled = ignoreTimeScale;
    records_[index].ease = Ease::Linear;
    ExtrasOf(index).onComplete = std::move(callback);
    records_[index].extrasSet = true;
    return HandleOf(index);
}

// ---- killing ----------------------------------------------------------------------------

int TweenManager::Kill(const Node& node) {
    int killed = 0;
    // Superseded Move tweens of the node are in no list: they are found through the node's
    // newest Move (they go first, as their start comes before the tweens that superseded
    // them; the order only shows in verbose logs, where nothing is superseded).
    if (shadows_ > 0) {
        for (std::uint32_t i = newestMove_.Find(&node); i != NodeTable::kNone;) {
            // Read before MarkDead, so that the loop does not rely on the link of a slot that has
            // just been killed.
            const std::uint32_t older = records_[i].olderOnNode;
            // Tweens that are not superseded are left to the lists below, so none is counted
            // twice. The node is checked too, because the table is keyed by address and an entry
            // can outlast its node.
            if (flags_[i].shadow && records_[i].node.Is(&node)) {
                MarkDead(i);
                ++killed;
            }
            i = older;
        }
    }
    for (const auto* list : {&order_, &started_}) {
        for (const std::uint32_t index : *list) {
            const TweenRecord& r = records_[index];
            // Dead slots can still be in the lists, so the state test keeps them from being killed
            // and counted again.
            if (r.state == SlotState::Live && r.hasNode && r.node.Is(&node)) {
                if (Verbose()) {
                    Log().Info("{} killed", Describe(index));
                }
                MarkDead(index);
                ++killed;
            }
        }
    }
    return killed;
}

void TweenManager::KillAll() {
    if (Verbose()) {
        Log().Info("kill all: {} tweens, {} delayed calls", liveTweens_, liveCalls_);
    }
    // Superseded tweens are in neither list, so they are gathered from the wheel. Copying them to
    // ending_ first means the loop does not run over the wheel while it marks them.
    if (shadows_ > 0) {
        WheelSlots(ending_);
        for (const std::uint32_t index : ending_) {
            MarkDead(index);
        }
    }
    for (const auto* list : {&order_, &started_}) {
        for (const std::uint32_t index : *list) {
            if (records_[index].state == SlotState::Live) {
                MarkDead(index);
            }
        }
    }
    // When called during Update, for example from a callback, the walk is still using these lists,
    // so slots are only marked dead. Otherwise they are released at once, before the lists that
    // name them are cleared.
    if (!walking_) {
        for (const std::uint32_t index : order_) {
            Release(index);
        }
        for (const std::uint32_t index : started_) {
            Release(index);
        }
        order_.clear();
        started_.clear();
    }
}

// ---- handles ----------------------------------------------------------------------------

TweenRecord* TweenManager::Find(std::uint32_t index, std::uint64_t serial) {
    // The index can lie past the end when ClearCachedTweens has removed the slot since the handle
    // was made.
    if (serial == 0 || index >= records_.size()) {
        return nullptr;
    }
    TweenRecord& r = records_[index];
    // Both tests are needed: the serial rules out a slot that was reused, the state one whose
    // tween has ended but which still has its old serial. The pointer holds only until the pool
    // next grows or shrinks.
    return r.serial == serial && r.state == SlotState::Live ? &r : nullptr;
}

// Gives text such as "tween 12 Move on 'Cube'". The index is not checked, so it must name an
// existing slot.
std::string TweenManager::Describe(std::uint32_t index) const {
    const TweenRecord& r = records_[index];
    std::string text = fmt::format("tween {} {}", r.serial, KindName(r.kind));
    if (r.hasNode) {
        const Node* node = r.node.Get();
        text += node ? fmt::format(" on '{}'", node->Name()) : std::string(" on a destroyed node");
    }
    return text;
}

} // namespace cw
