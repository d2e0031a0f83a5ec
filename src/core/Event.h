#pragma once

// A multicast event: an ordered list of handlers, each a target object plus one of its
// member operations.
//
// - Subscribe appends, also when the same handler is already there (it is then called
//   once per subscription).
// - Unsubscribe removes the last equal handler (same target, same operation); removing
//   one that is not there changes nothing.
// - Raise calls the list as it stood when the raise began, in subscription order, on the
//   caller's stack: handlers that subscribe or unsubscribe during a raise change the list
//   for the next raise only. Nested raises run to completion. An exception from a handler
//   stops the raise and reaches the raiser.
#include <array>
#include <cstring>

#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

template <typename... Args> class Event {
public:
    // Appends target's operation op to the list.
    template <typename T> void Subscribe(T* target, void (T::*op)(Args...)) {
        Writable().push_back(Handler{KeyOf(target, op), &Invoke<T>});
    }

    // Removes the last subscription of target's operation op.
    template <typename T> void Unsubscribe(T* target, void (T::*op)(Args...)) {
        if (!handlers_) {
            return;
        }
        const Key key = KeyOf(target, op);
        for (auto i = handlers_->size(); i-- > 0;) {
            if ((*handlers_)[i].key == key) {
                List& list = Writable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // Calls every handler of the list as it is now (see the rules above).
    void Raise(Args... args) const {
        // Holding the list keeps it alive and unchanged for this raise: while a raise
        // holds it, (un)subscribing works on a copy (see Writable).
        const std::shared_ptr<const List> list = handlers_;
        if (!list) {
            return;
        }
        for (const Handler& h : *list) {
            h.call(h, args...);
        }
    }

    // Number of subscriptions.
    std::size_t Count() const { return handlers_ ? handlers_->size() : 0; }
    // Subscriptions of target (any operation).
    std::size_t CountOf(const void* target) const {
        std::size_t n = 0;
        if (handlers_) {
            for (const Handler& h : *handlers_) {
                n += h.key.target == target ? 1 : 0;
            }
        }
        return n;
    }

    // Calls fn(target, type) for every subscription, in order: the object whose operation
    // is called and the class the operation belongs to (for the scene-load audit).
    template <typename Fn> void ForEachHandler(Fn&& fn) const {
        if (handlers_) {
            for (const Handler& h : *handlers_) {
                fn(h.key.target, *h.key.type);
            }
        }
    }

private:
    // A handler's identity: its target and the bytes of its member-function pointer.
    struct Key {
        const void* target = nullptr;
        const std::type_info* type = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> op{};
        bool operator==(const Key& other) const {
            return target == other.target && *type == *other.type && op == other.op;
        }
    };
    // A plain record (no allocation to copy): the key and a function that calls it.
    struct Handler {
        Key key;
        void (*call)(const Handler&, Args...);
    };
    using List = std::vector<Handler>;

    template <typename T> static Key KeyOf(T* target, void (T::*op)(Args...)) {
        static_assert(sizeof(op) <= 2 * sizeof(void*), "unexpected member pointer size");
        Key key;
        key.target = static_cast<const void*>(target);
        key.type = &typeid(T);
        std::memcpy(key.op.data(), &op, sizeof(op));
        return key;
    }

    template <typename T> static void Invoke(const Handler& h, Args... args) {
        void (T::*op)(Args...);
        std::memcpy(&op, h.key.op.data(), sizeof(op));
        T* target = static_cast<T*>(const_cast<void*>(h.key.target));
        (target->*op)(std::forward<Args>(args)...);
    }

    // The list to change: the current one when no raise holds it, otherwise a copy, so
    // that a raise in progress keeps calling the list it started with.
    List& Writable() {
        if (!handlers_) {
            handlers_ = std::make_shared<List>();
        } else if (handlers_.use_count() > 1) {
            handlers_ = std::make_shared<List>(*handlers_);
        }
        return *handlers_;
    }

    std::shared_ptr<List> handlers_;
};
