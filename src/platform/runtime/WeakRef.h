#pragma once

// Weak references to engine objects (nodes and components).
//
// Every object that others may point at derives from Tracked. A WeakRef<T> to such an
// object reads empty once the object is destroyed, so a field that can outlive its
// target (the game manager's references to a reloaded scene, stack records pointing at
// pooled cubes) never dangles.
#include <memory>

namespace cw {

// Base of every object that weak references can point at.
class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() = default;

    // The token whose expiry tells weak references that this object is gone.
    std::weak_ptr<const char> LifeToken() const { return life_; }

private:
    std::shared_ptr<const char> life_ = std::make_shared<const char>('\0');
};

// A reference that reads empty (nullptr) once its target is destroyed.
template <typename T> class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* target) { Reset(target); }

    // Points the reference at target (or at nothing).
    void Reset(T* target = nullptr) {
        ptr_ = target;
        token_ =
            target ? static_cast<const Tracked*>(target)->LifeToken() : std::weak_ptr<const char>{};
    }
    WeakRef& operator=(T* target) {
        Reset(target);
        return *this;
    }

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // True when the reference names the same live object as target.
    bool Is(const T* target) const { return Get() == target; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const char> token_;
};

} // namespace cw
