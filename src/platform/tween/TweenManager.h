#pragma once

// Seconds-based tweens and delayed calls, stepped once per frame by the World (phase 7
// of the frame, see World.h).
//
// Tweens live in a preallocated pool of plain records and are stepped in the order they
// were started, so that when several tweens drive the same value, the one started last
// writes last. A Move tween whose node gets a newer running Move that lasts at least as
// long is superseded: all its further writes would be overwritten before anything could
// read them, so it leaves the walk and only reaches its end on time (see Supersede); the
// result is exactly that of stepping every tween. A tween reads its start value when it starts
// (after its delay), writes its final value exactly when its elapsed time reaches its duration,
// then calls its completion callback. Tweens and delayed calls started during Update (from a
// callback) are first stepped by the next Update; killing from a callback is safe. Stepping a live
// tween allocates nothing.
#include "platform/runtime/Material.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/WeakRef.h"
#include "platform/tween/Ease.h"
#include "platform/tween/NodeTable.h"
#include "platform/tween/RotatePath.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cw {

class Node;
class Random;
struct TweenExtras;
struct TweenRecord;
enum class TweenKind : std::uint8_t;

class TweenManager final : public Tracked {
public:
    // random is the game's generator, drawn from by shakes; it must outlive the manager.
    // Starts with the default settings (see Init).
    explicit TweenManager(Random& random);
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager() override;

    // ---- set-up --------------------------------------------------------------------------
    // Applies settings and reserves their capacities; may be called again at any time
    // (live tweens keep running). Init() restores the defaults.
    void Init(const TweenSettings& settings = {});
    // Reserves storage for this many tweens and sequences. Never a limit.
    void SetCapacity(std::size_t tweens, std::size_t sequences);
    // Releases the storage kept for reuse by finished tweens (live tweens are kept).
    // Ignored, with a warning, when called from inside Update.
    void ClearCachedTweens();
    // The settings in force (capacities as last set).
    const TweenSettings& Settings() const { return settings_; }

    // ---- tweens of nodes ---------------------------------------------------------------------
    // World position to `to`.
    TweenHandle Move(Node& node, const Vec3& to, float seconds);
    // One axis of the world position; the other two are left to whoever else moves them.
    TweenHandle MoveX(Node& node, float to, float seconds);
    TweenHandle MoveY(Node& node, float to, float seconds);
    TweenHandle MoveZ(Node& node, float to, float seconds);
    // World rotation to a quaternion, the shortest way.
    TweenHandle Rotate(Node& node, const Quat& to, float seconds);
    // World rotation to Euler angles in degrees; see RotateMode for the path.
    TweenHandle Rotate(Node& node, const Vec3& eulerDegrees, float seconds,
                       RotateMode mode = RotateMode::Fast);
    // Local rotation to Euler angles in degrees.
    TweenHandle LocalRotate(Node& node, const Vec3& eulerDegrees, float seconds,
                            RotateMode mode = RotateMode::Fast);

    // Shakes the world position around its value at the shake's start and returns it
    // there. strength is the largest offset per axis (a float shakes all three axes);
    // vibrato is the number of direction changes per second; randomness (0 to 180
    // degrees) is how far each new direction strays from the opposite of the last;
    // snapping rounds offsets to whole units; fadeOut shrinks the offsets to zero over
    // the shake. Directions are drawn from the game's Random, so a seed repeats a shake.
    // The ease bends the shake's time (Unset behaves as OutQuad, as everywhere).
    TweenHandle ShakePosition(Node& node, float seconds, const Vec3& strength, int vibrato = 10,
                              float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    TweenHandle ShakePosition(Node& node, float seconds, float strength = 1.0f, int vibrato = 10,
                              float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    // Shakes the local scale the same way.
    TweenHandle ShakeScale(Node& node, float seconds, const Vec3& strength, int vibrato = 10,
                           float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    TweenHandle ShakeScale(Node& node, float seconds, float strength = 1.0f, int vibrato = 10,
                           float randomness = 90.0f, bool snapping = false, bool fadeOut = true);

    // ---- other tweens
    // ---------------------------------------------------------------------------- A colour
    // property of a material to an RGBA value. The tween holds the material weakly and stops
    // quietly (in safe mode) once it is gone.
    TweenHandle Color(const std::shared_ptr<Material>& material, const Vec4& to, float seconds,
                      std::string property = Material::kBaseColor);
    // Only the alpha of a colour property (the colour itself is left alone).
    TweenHandle Fade(const std::shared_ptr<Material>& material, float alpha, float seconds,
                     std::string property = Material::kBaseColor);
    // Any float: read once with getter at the start, written with setter every step.
    TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to,
                   float seconds);

    // Calls callback once, after `seconds` (unscaled time unless ignoreTimeScale is false).
    TweenHandle DelayedCall(float seconds, std::function<void()> callback,
                            bool ignoreTimeScale = true);

    // ---- killing
    // --------------------------------------------------------------------------------- Kills every
    // tween and delayed call that moves or is linked to node, without completing them; returns how
    // many.
    int Kill(const Node& node);
    // Kills every tween and delayed call, without completing them.
    void KillAll();

    // ---- the frame
    // ------------------------------------------------------------------------------- Steps every
    // live tween and delayed call: scaled DeltaTicks, or UnscaledDeltaTicks for those marked
    // unscaled. Nothing moves while the time is paused (Time::Paused).
    void Update(const Time& time);

    // ---- introspection (tests, debug overlay)
    // ---------------------------------------------------- Tweens that are waiting for their delay
    // or running (delayed calls not included).
    std::size_t LiveTweenCount() const { return liveTweens_; }
    // Delayed calls not yet called or killed.
    std::size_t LiveDelayedCallCount() const { return liveCalls_; }
    // The serial the next tween or delayed call will get; serials only grow, so everything
    // started from now on has one at least this large (the scene-load audit's mark).
    std::uint64_t NextSerial() const { return nextSerial_; }
    // A live tween or delayed call, as the scene-load audit sees it.
    struct LiveTween {
        std::uint64_t serial = 0;
        // The node it moves or is linked to, or nullptr: none, or destroyed (see linked).
        Node* node = nullptr;
        bool linked = false;
        std::string description; // "tween 12 Move on 'Cube'"
    };
    // Every live tween and delayed call whose serial is below mark, in pool order.
    std::vector<LiveTween> LiveStartedBefore(std::uint64_t mark) const;
    // Slots in the pool, live or kept for reuse.
    std::size_t PoolSize() const;
    // Slots the pool holds storage for without growing.
    std::size_t PoolCapacity() const;

private:
    friend class TweenHandle;
    struct WalkGuard;

    // ---- creation (TweenManager.cpp) ----
    std::uint32_t Acquire(TweenKind kind, Node* node, float seconds, const char* call);
    TweenHandle HandleOf(std::uint32_t index);
    TweenHandle StartShake(TweenKind kind, Node& node, float seconds, const Vec3& strength,
                           int vibrato, float randomness, bool snapping, bool fadeOut,
                           const char* call);
    TweenHandle StartEuler(TweenKind kind, Node& node, const Vec3& eulerDegrees, float seconds,
                           RotateMode mode, const char* call);
    TweenHandle StartMaterial(TweenKind kind, const std::shared_ptr<Material>& material,
                              const Vec4& to, float seconds, std::string property,
                              const char* call);
    void Reserve(std::size_t slots);
    TweenRecord* Find(std::uint32_t index, std::uint64_t serial);
    TweenExtras& ExtrasOf(std::uint32_t index);
    std::string Describe(std::uint32_t index) const;
    bool Verbose() const { return settings_.logLevel == TweenLogLevel::Verbose; }
    bool Warnings() const { return settings_.logLevel != TweenLogLevel::ErrorsOnly; }

    // ---- the walk (TweenStep.cpp) ----
    void MergeStarted();
    bool StepRunningMove(TweenRecord& r, Ticks scaled);
    bool BeginMove(std::uint32_t index, Ticks scaled);
    bool Step(std::uint32_t index, Ticks scaled, Ticks unscaled);
    bool Begin(std::uint32_t index);
    bool Write(std::uint32_t index, float eased, bool final);
    void Complete(std::uint32_t index);
    void Lost(std::uint32_t index);
    // Ends a live tween (counts, callbacks); its slot stays out of the free list until
    // the walk reaches it.
    void MarkDead(std::uint32_t index);
    void Release(std::uint32_t index);
    void ResetExtras(std::uint32_t index);
    template <typename F> bool Guarded(F&& call, std::uint64_t serial, const char* what);

    // ---- superseded Move tweens (TweenShadow.cpp) ----
    // Keeps newestMove_ and the records' per-node links as Move tweens start and leave.
    void LinkMove(std::uint32_t index, const Node& node);
    void UnlinkMove(std::uint32_t index);
    // Called when the Move tween `newest` has begun and goes on running: every older
    // running Move of its node without a callback, on the same clock, that ends no later,
    // is superseded.
    void Supersede(std::uint32_t newest);
    // True when the Move tween `newer` (begun, running, not superseded) writes the node of
    // `older` after it in every walk until `older` ends, so `older` may be superseded.
    bool Overwrites(std::uint32_t newer, std::uint32_t older) const;
    void MakeShadow(std::uint32_t index, std::uint64_t superseder);
    // Supersedes again, after the walk, the tweens WakeBelow brought back into it.
    void SupersedeRejoined();
    // 0 when nothing in this walk could see a superseded tween's write had it been made
    // (user code, a start, a lost node or a write below a moved node, anywhere up to the
    // newest superseding tween); otherwise the serial of the last such reader: superseded
    // tweens started before it rejoin the walk (all of them, kEverySerial, for a lost node).
    std::uint64_t SeenBelow(Ticks scaled, Ticks unscaled);
    static constexpr std::uint64_t kEverySerial = ~std::uint64_t{0};
    bool HasShadows(const Node& node) const;
    // Superseded tweens whose end falls in this step end (their final write is overwritten
    // like the others; they hold no callback).
    void EndDueShadows();
    // Brings a superseded tween back into the walk, with its elapsed time up to date.
    void Wake(std::uint32_t index);
    // Wakes the superseded tweens of a Move tween's node (before a change that could make
    // their writes seen: a kill, a callback, another clock).
    void WakeNodeOf(std::uint32_t index);
    // Wakes every superseded tween whose serial is below serial (noted in rejoined_).
    void WakeBelow(std::uint64_t serial);
    // Merges woken_ into order_ (start order) once the walk is over.
    void MergeWoken();

    // Extras live in fixed chunks so that a callback running from one never moves when
    // it starts a tween that grows the pool.
    static constexpr std::uint32_t kChunk = 256;

    Random& random_;
    TweenSettings settings_;
    // The pool: records_[i] and ExtrasOf(i) are one tween.
    std::vector<TweenRecord> records_;
    std::vector<std::unique_ptr<TweenExtras[]>> extraChunks_;
    std::vector<std::uint32_t> free_;
    // Live (or dead, not yet released) slots in start order, and the slots started since
    // the current or last Update began.
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> started_;
    std::uint64_t nextSerial_ = 1;
    std::size_t liveTweens_ = 0;
    std::size_t liveCalls_ = 0;
    bool warnedCapacity_ = false;
    // Walk state while Update runs: the slot being stepped, and whether it has already
    // left the walk (completed or released) so that a throwing callback cannot keep it.
    bool walking_ = false;
    bool currentGone_ = false;
    std::uint32_t current_ = 0;
    std::size_t walkRead_ = 0;
    std::size_t walkWrite_ = 0;
    // Superseded tweens. Their elapsed time counts on shadowClock_ (scaled ticks summed
    // over every Update; only scaled tweens are superseded): it is elapsed + shadowClock_ -
    // shadowMark, and they end at DueAt. Their ends wait on a timing wheel: kWheelBuckets
    // lists of slots (linked through dueNext_ and duePrev_, by slot) by end tick, each
    // bucket kWheelTicks long; an end a lap or more ahead waits in its bucket. wheelCursor_
    // is the start tick of the first bucket the clock has not yet passed. maxSuperseder_
    // is the serial of the newest tween that superseded one.
    static constexpr int kWheelShift = 14; // 16,384 ticks, about 14 ms
    static constexpr Ticks kWheelTicks = Ticks{1} << kWheelShift;
    static constexpr std::size_t kWheelBuckets = 1024;
    // The end tick from the record; dueAt_ keeps it per slot while the slot is on the wheel
    // (its elapsed time and mark do not change there), so that the wheel's walk reads no
    // records but those that end.
    Ticks DueAt(std::uint32_t index) const;
    void WheelInsert(std::uint32_t index);
    void WheelRemove(std::uint32_t index);
    // Every slot on the wheel, into out.
    void WheelSlots(std::vector<std::uint32_t>& out) const;
    NodeTable newestMove_;
    std::vector<std::uint32_t> wheel_;
    std::vector<std::uint32_t> dueNext_;
    std::vector<std::uint32_t> duePrev_;
    std::vector<Ticks> dueAt_;
    Ticks wheelCursor_ = 0;
    std::vector<std::uint32_t> ending_;
    // Per slot, beside the records so that the walk passes over superseded tweens without
    // reading their records. shadow: a newer Move of the same node overwrites every write
    // of this one unseen, so it has left the walk and only waits for its end (see
    // Supersede); listed: an entry for the slot is in order_.
    struct SlotFlags {
        bool shadow = false;
        bool listed = false;
    };
    std::vector<SlotFlags> flags_;
    std::vector<std::uint32_t> woken_;
    std::vector<std::uint32_t> rejoined_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> wokenOrder_;
    std::size_t shadows_ = 0;
    Ticks shadowClock_ = 0;
    std::uint64_t maxSuperseder_ = 0;
};

} // namespace cw
