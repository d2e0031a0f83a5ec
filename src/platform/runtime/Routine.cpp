/*
 * Keeps started coroutines in two lists and resumes each one when its wait is over. Start runs a
 * routine to its first suspension and leaves it in started_; the next Step moves it to entries_,
 * resumes what is due, then has Collect destroy the finished and stopped frames. Stopping only
 * sets a flag on the entry, which the queries and Step skip, so a frame is never destroyed while
 * its own body is running.
 */
#include "platform/runtime/Routine.h"

#include "platform/runtime/Component.h"
#include "platform/services/Log.h"

#include <algorithm>

namespace cw {

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine, Ticks now,
                                  std::int64_t frame) {
    // Release empties the Routine, so its destructor no longer destroys the frame and the entry
    // becomes its only owner.
    Routine::Handle handle = routine.Release();
    if (!handle) {
        // Ids begin at 1, so 0 can mean that nothing was started.
        return 0;
    }
    auto entry = std::make_unique<Entry>(Entry{handle, &owner, &typeid(owner), nextId_++});
    Entry& ref = *entry;
    // New routines wait in started_ so that a Step in progress never sees its list grow.
    started_.push_back(std::move(entry));
    Resume(ref, now, frame);
    return ref.id;
}

void RoutineScheduler::Resume(Entry& entry, Ticks now, std::int64_t frame) {
    auto& promise = entry.handle.promise();
    promise.nowTicks = now;
    promise.nowFrame = frame;
    entry.handle.resume();
    // The final suspend keeps a finished frame alive, so its promise can still be read here;
    // Collect frees it later.
    if (entry.handle.done()) {
        entry.stopped = true;
        if (promise.exception) {
            // Rethrown only to read its message; the error ends this routine and does not reach
            // the caller or the other routines.
            try {
                std::rethrow_exception(promise.exception);
            } catch (const std::exception& e) {
                GetLogger("runtime").Error("routine ended by an exception: {}", e.what());
            } catch (...) {
                GetLogger("runtime").Error("routine ended by an unknown exception");
            }
        }
    }
}

// Both lists are searched because a routine may be stopped before its first Step; an unknown id
// changes nothing.
void RoutineScheduler::Stop(RoutineId id) {
    for (auto* list : {&entries_, &started_}) {
        for (auto& e : *list) {
            if (e->id == id) {
                e->stopped = true;
            }
        }
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto* list : {&entries_, &started_}) {
        for (auto& e : *list) {
            if (e->owner == &owner) {
                e->stopped = true;
            }
        }
    }
}

void RoutineScheduler::Step(Ticks now, std::int64_t frame) {
    for (auto& e : started_) {
        entries_.push_back(std::move(e));
    }
    started_.clear();
    stepping_ = true;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped) {
            continue;
        }
        const auto& p = e.handle.promise();
        // A resumeFrame above 0 marks a frame wait, otherwise the tick decides. NextFrame awaited
        // in frame 7 stores 8, so the Step of frame 8 resumes it.
        const bool ready = p.resumeFrame > 0 ? frame >= p.resumeFrame : now >= p.resumeAt;
        if (ready) {
            Resume(e, now, frame);
        }
    }
    stepping_ = false;
    Collect();
}

void RoutineScheduler::Collect() {
    // A stopped routine is suspended (it can only be stopped from outside its own body or
    // by itself before a suspension point), so destroying its frame here is safe.
    auto sweep = [](std::vector<std::unique_ptr<Entry>>& list) {
        // remove_if tests each entry exactly once, so each stopped frame is destroyed once.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const std::unique_ptr<Entry>& e) {
                                      if (e->stopped) {
                                          e->handle.destroy();
                                          return true;
                                      }
                                      return false;
                                  }),
                   list.end());
    };
    sweep(entries_);
    if (!stepping_) {
        sweep(started_);
    }
}

std::size_t RoutineScheduler::Count() const {
    std::size_t n = 0;
    for (const auto* list : {&entries_, &started_}) {
        n += static_cast<std::size_t>(
            std::count_if(list->begin(), list->end(),
                          [](const std::unique_ptr<Entry>& e) { return !e->stopped; }));
    }
    return n;
}

std::size_t RoutineScheduler::CountOf(const Component& owner) const {
    std::size_t n = 0;
    for (const auto* list : {&entries_, &started_}) {
        n += static_cast<std::size_t>(
            std::count_if(list->begin(), list->end(), [&](const std::unique_ptr<Entry>& e) {
                return !e->stopped && e->owner == &owner;
            }));
    }
    return n;
}

std::vector<RoutineScheduler::LiveRoutine>
RoutineScheduler::LiveStartedBefore(RoutineId mark) const {
    std::vector<LiveRoutine> live;
    for (const auto* list : {&entries_, &started_}) {
        for (const auto& e : *list) {
            // The mark itself is excluded: a mark of 5 yields ids 1 to 4 at most.
            if (!e->stopped && e->id < mark) {
                live.push_back({e->id, e->owner, e->ownerType});
            }
        }
    }
    return live;
}

// Must not be called from inside a routine, since destroying a coroutine that is not suspended is
// undefined.
void RoutineScheduler::Clear() {
    for (auto* list : {&entries_, &started_}) {
        for (auto& e : *list) {
            e->handle.destroy();
        }
        list->clear();
    }
}

} // namespace cw
