#pragma once

// The event subscriptions one owner holds, undone together.
//
// - Add subscribes at once (target's operation op on the event) and remembers how to undo
//   it, so a component subscribes in OnActivate and clears in OnDeactivate without a
//   second, hand-mirrored list of Unsubscribe calls.
// - The event's own rules hold: its handlers run in subscription order, so the order of
//   Add calls is the order the owner's handlers run in beside others on the same event.
// - Clear unsubscribes everything, in the order it was added, and leaves the holder empty
//   and ready to subscribe again (a component activated again subscribes again).
// - Destruction clears too. Events must outlive the subscriptions made on them; the
//   game's events are static or belong to nodes that are deactivated (so their users are
//   cleared) before they are destroyed.
// - Movable (the subscriptions then belong to the new holder), not copyable.
//
// Works with any event template E<Args...> that has Subscribe(target, op) and
// Unsubscribe(target, op) for a member-function pointer op taking Args... (the game's
// Event<Args...>).
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace cw {

class Subscriptions {
public:
    Subscriptions() = default;
    ~Subscriptions() { Clear(); }
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    Subscriptions(Subscriptions&& other) noexcept : entries_(std::move(other.entries_)) {
        other.entries_.clear();
    }
    // Clears what this holder had, then takes over other's subscriptions.
    Subscriptions& operator=(Subscriptions&& other) noexcept {
        if (this != &other) {
            Clear();
            entries_ = std::move(other.entries_);
            other.entries_.clear();
        }
        return *this;
    }

    // Subscribes target's operation op to event and keeps the subscription. The event's
    // argument types pick op among overloads, as the event's own Subscribe does.
    template <template <typename...> class E, typename... Args, typename T>
    void Add(E<Args...>& event, T* target, void (T::*op)(Args...)) {
        using Op = void (T::*)(Args...);
        static_assert(sizeof(Op) <= sizeof(Entry::op), "unexpected member pointer size");
        event.Subscribe(target, op);
        Entry entry;
        entry.event = &event;
        entry.target = target;
        std::memcpy(entry.op.data(), &op, sizeof(op));
        entry.remove = &Remove<E<Args...>, T, Op>;
        entries_.push_back(entry);
    }

    // Unsubscribes every kept subscription, in the order they were added.
    void Clear() {
        // Taken out first: a handler's owner may be cleared again while this runs.
        std::vector<Entry> entries = std::move(entries_);
        entries_.clear();
        for (const Entry& entry : entries) {
            entry.remove(entry);
        }
        // Keep the storage for the next activation (pooled cubes activate often).
        if (entries_.empty()) {
            entries.clear();
            entries_ = std::move(entries);
        }
    }

    // Number of subscriptions kept.
    std::size_t Count() const { return entries_.size(); }

private:
    // A plain record (no allocation per subscription): the event, the target, the bytes
    // of the member-function pointer and a function that undoes the subscription.
    struct Entry {
        void* event = nullptr;
        void* target = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> op{};
        void (*remove)(const Entry&) = nullptr;
    };

    template <typename E, typename T, typename Op> static void Remove(const Entry& entry) {
        Op op;
        std::memcpy(&op, entry.op.data(), sizeof(op));
        static_cast<E*>(entry.event)->Unsubscribe(static_cast<T*>(entry.target), op);
    }

    std::vector<Entry> entries_;
};

} // namespace cw
