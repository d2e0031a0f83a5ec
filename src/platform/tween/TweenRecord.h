#pragma once

// Storage of one tween inside the TweenManager's pool (not for use outside tween/).
//
// Every tween kind shares one plain record so that the pool is a single contiguous
// array walked with a switch on the kind. What a step reads lives in TweenRecord; what
// only creation, completion and the rarer kinds need lives in TweenExtras, a parallel
// array with the same index, so the hot array stays dense.
#include "platform/runtime/Math.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/WeakRef.h"
#include "platform/tween/Ease.h"
#include "platform/tween/RotatePath.h"
#include "platform/tween/TweenManager.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cw {

class Material;

// What a tween changes.
enum class TweenKind : std::uint8_t {
    Call,             // nothing: a delayed call (the callback is its completion)
    Move,             // world position
    MoveAxis,         // one axis of the world position
    Rotate,           // world rotation toward a quaternion
    RotateEuler,      // world rotation toward Euler angles
    LocalRotateEuler, // local rotation toward Euler angles
    ShakePosition,    // world position, random offsets around its start
    ShakeScale,       // local scale, random offsets around its start
    Color,            // a material colour
    Fade,             // the alpha of a material colour
    Float,            // a value behind a getter and a setter
};

// Where a pool slot is in its life.
enum class SlotState : std::uint8_t {
    Free, // on the free list
    Live, // created, stepped by Update (possibly still in its delay)
    Dead, // killed or stopped; released when the walk next reaches it
};

// A shake's progress: the segment being travelled and its two end offsets.
struct ShakeState {
    Vec3 base{0.0f};      // the value at the shake's start
    Vec3 strength{0.0f};  // largest offset on each axis
    Vec3 direction{0.0f}; // unit direction of the last drawn offset
    Vec3 segmentFrom{0.0f};
    Vec3 segmentTo{0.0f};
    float randomness = 90.0f; // degrees
    std::int32_t segment = 0;
    std::int32_t segments = 2;
    bool snapping = false;
    bool fadeOut = true;
};

// Laid out so that everything the step of a running Move tween reads and writes (state,
// timing, node, both ends) fills the first cache line of a record, aligned to one: the
// walk over hundreds of follow tweens touches one line per record.
struct alignas(64) TweenRecord {
    TweenKind kind = TweenKind::Call;
    Ease ease = Ease::Unset;
    SlotState state = SlotState::Free;
    bool started : 1 = false;
    bool unscaled : 1 = false;
    bool hasNode : 1 = false; // node is set: the tween stops when it is destroyed
    // The extras hold a callback, getter, setter or material, which the slot drops when it
    // is released (the follow tweens hold none, so they skip that work).
    bool extrasSet : 1 = false;
    float inverseDuration = 0.0f;
    Ticks elapsed = 0; // counts the delay first, then the run
    Ticks duration = 0;
    WeakRef<Node> node;
    // The start and end values: a position, Euler angles, the first three parts of a
    // quaternion or colour (their fourth parts are fromW and toW), or a float in x.
    Vec3 from{0.0f};
    Vec3 to{0.0f};
    // Second cache line.
    // Unique per tween, growing in start order (kept while the slot is dead, so that the
    // walk's list stays in serial order); 0 while the slot is free.
    std::uint64_t serial = 0;
    Ticks delay = 0;
    float fromW = 0.0f;
    float toW = 0.0f;
    std::uint8_t axis = 0;
    RotateMode mode = RotateMode::Fast;
    // Move tweens only: the node's address (kept after the node is gone, for the manager's
    // table of each node's newest Move) and the next older and newer live Move of it.
    const Node* nodeKey = nullptr;
    std::uint32_t olderOnNode = 0xFFFFFFFFu;
    std::uint32_t newerOnNode = 0xFFFFFFFFu;
    // While superseded: the manager's shadow clock when elapsed was last brought up to date.
    Ticks shadowMark = 0;

    // The ends as four parts (quaternions as x, y, z, w; colours as RGBA).
    Vec4 From4() const { return {from, fromW}; }
    Vec4 To4() const { return {to, toW}; }
    void SetFrom4(const Vec4& v) {
        from = Vec3{v};
        fromW = v.w;
    }
    void SetTo4(const Vec4& v) {
        to = Vec3{v};
        toW = v.w;
    }
};
static_assert(offsetof(TweenRecord, to) + sizeof(Vec3) <= 64,
              "what the step of a running Move reads fits in the first cache line");
static_assert(sizeof(TweenRecord) == 128, "a record is two cache lines");

// Asks the processor to bring both lines of a record into the cache, to be written, for
// a loop that reaches it shortly; changes nothing.
inline void PrefetchRecord(const TweenRecord& r) {
    __builtin_prefetch(&r, 1);
    __builtin_prefetch(reinterpret_cast<const char*>(&r) + 64, 1);
}

struct TweenExtras {
    std::function<void()> onComplete;
    std::function<float()> getter;
    std::function<void(float)> setter;
    std::weak_ptr<Material> material;
    std::string property;
    Vec3 exactEnd{0.0f}; // Euler target written on completion
    ShakeState shake;
};

inline TweenExtras& TweenManager::ExtrasOf(std::uint32_t index) {
    return extraChunks_[index / kChunk][index % kChunk];
}

} // namespace cw
