#pragma once

// Weak references to engine objects (nodes and components).
//
// Every object that others may point at derives from Tracked. A WeakRef<T> to such an
// object reads empty once the object is destroyed, so a field that can outlive its
// target (the game manager's references to a reloaded scene, stack records pointing at
// pooled cubes) never dangles.
//
// The object and its references share a small life cell that outlives the object while
// a reference holds it. Engine objects belong to the main thread (the game loop), so the
// cell's count is a plain integer: the follow tweens make and drop references to nodes
// hundreds of times a frame, and an atomic count cost more than the rest of that work.
// References must not be made, copied or dropped on another thread.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace cw {

namespace detail {
// Whether the object is still there, and how many holders (the object and its
// references) keep the cell.
struct LifeCell {
    std::uint32_t holders = 1;
    bool alive = true;
};
// Frees a cell nobody holds (out of line: inlined, the compiler lost track of the count
// and took a later release of another holder for a use after the free).
void FreeLifeCell(LifeCell* cell);
// Drops one holder of the cell; the last one frees it.
inline void Release(LifeCell* cell) {
    if (cell != nullptr && --cell->holders == 0) {
        FreeLifeCell(cell);
    }
}
} // namespace detail

// Base of every object that weak references can point at.
class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() {
        life_->alive = false;
        detail::Release(life_);
    }

private:
    template <typename T> friend class WeakRef;
    detail::LifeCell* life_ = new detail::LifeCell;
};

// A reference that reads empty (nullptr) once its target is destroyed.
template <typename T> class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* target) { Reset(target); }
    WeakRef(const WeakRef& other) : ptr_(other.ptr_), cell_(other.cell_) { Hold(); }
    WeakRef(WeakRef&& other) noexcept
        : ptr_(std::exchange(other.ptr_, nullptr)), cell_(std::exchange(other.cell_, nullptr)) {}
    WeakRef& operator=(const WeakRef& other) {
        // The new cell is held before the old one is let go: both may be the same.
        detail::LifeCell* old = cell_;
        ptr_ = other.ptr_;
        cell_ = other.cell_;
        Hold();
        detail::Release(old);
        return *this;
    }
    WeakRef& operator=(WeakRef&& other) noexcept {
        if (this != &other) {
            detail::Release(cell_);
            ptr_ = std::exchange(other.ptr_, nullptr);
            cell_ = std::exchange(other.cell_, nullptr);
        }
        return *this;
    }
    ~WeakRef() { detail::Release(cell_); }

    // Points the reference at target (or at nothing).
    void Reset(T* target = nullptr) {
        detail::LifeCell* old = cell_;
        ptr_ = target;
        cell_ = target ? static_cast<const Tracked*>(target)->life_ : nullptr;
        Hold();
        detail::Release(old);
    }
    WeakRef& operator=(T* target) {
        Reset(target);
        return *this;
    }

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const { return cell_ != nullptr && cell_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // True when the reference names the same live object as target.
    bool Is(const T* target) const { return Get() == target; }

private:
    void Hold() {
        if (cell_ != nullptr) {
            ++cell_->holders;
        }
    }

    T* ptr_ = nullptr;
    detail::LifeCell* cell_ = nullptr;
};

} // namespace cw
