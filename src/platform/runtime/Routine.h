#pragma once

// Timed routines: C++20 coroutines that run on a component and wait for game time or
// for the next frame.
//
//     Routine Blink() {
//         co_await WaitSeconds{0.5f};
//         ...
//         co_await NextFrame{};
//     }
//     StartRoutine(Blink());
//
// A started routine runs at once up to its first wait. Waits resume in the routine
// phase of the frame (see World.h), never from inside another hook. Routines end when
// they return, when their component is destroyed or its node becomes inactive, or on
// StopAllRoutines. Time comes from the loop (scaled game time), never from a clock.
//
// g++ 12: do not build a lambda with a non-trivial capture as a temporary in the same
// full expression as a co_await (the compiler frees it twice); compute it first.
#include "platform/runtime/Time.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace cw {

class Component;

// Wait this many seconds of (scaled) game time.
struct WaitSeconds {
    float seconds;
};
// Wait until the next frame's routine phase.
struct NextFrame {};

class Routine {
public:
    struct promise_type {
        // When the routine wants to run again: at a tick, or at a frame.
        Ticks resumeAt = 0;
        std::int64_t resumeFrame = 0;
        Ticks nowTicks = 0;
        std::int64_t nowFrame = 0;

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { exception = std::current_exception(); }

        std::suspend_always await_transform(WaitSeconds w) {
            resumeAt = nowTicks + SecondsToTicks(w.seconds);
            resumeFrame = 0;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            resumeAt = 0;
            resumeFrame = nowFrame + 1;
            return {};
        }

        std::exception_ptr exception;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// Identifies one started routine, so that it can be stopped on its own.
using RoutineId = std::uint64_t;

// Runs every started routine. Owned by the World.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Starts a routine on owner and runs it up to its first wait.
    RoutineId Start(Component& owner, Routine routine, Ticks now, std::int64_t frame);
    // Stops one routine (it is destroyed at the next safe point).
    void Stop(RoutineId id);
    // Stops every routine of owner.
    void StopAll(const Component& owner);
    // Resumes every routine whose wait is over. Routines started meanwhile wait for the
    // next call.
    void Step(Ticks now, std::int64_t frame);
    // Routines alive (started, not yet ended or stopped).
    std::size_t Count() const;
    std::size_t CountOf(const Component& owner) const;
    // The id the next started routine will get; ids only grow (the scene-load audit's mark).
    RoutineId NextId() const { return nextId_; }
    // A live routine, as the scene-load audit sees it. The owner may have been destroyed
    // (one started through the scheduler from its OnDestroy), so it is only compared.
    struct LiveRoutine {
        RoutineId id = 0;
        const Component* owner = nullptr;
        // The owner's class, read when the routine started.
        const std::type_info* ownerType = nullptr;
    };
    // Every live routine whose id is below mark, in start order.
    std::vector<LiveRoutine> LiveStartedBefore(RoutineId mark) const;
    // Ends every routine at once (used when the world shuts down).
    void Clear();

private:
    struct Entry {
        Routine::Handle handle;
        const Component* owner;
        const std::type_info* ownerType;
        RoutineId id;
        bool stopped = false;
    };
    void Resume(Entry& entry, Ticks now, std::int64_t frame);
    void Collect();

    // Entries are heap-allocated so that starting a routine from inside a routine
    // (which grows the list) never moves an entry that is being resumed.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> started_;
    RoutineId nextId_ = 1;
    bool stepping_ = false;
};

} // namespace cw
