#pragma once

// A small open-addressing map from a node's address to a tween slot, kept by the tween
// layer so that nodes carry nothing for it (not for use outside tween/). Linear probing
// in a power-of-two table, erased by shifting the following entries back, so a lookup is
// a multiply and a few adjacent reads and nothing is allocated until the table grows.
// Keys are plain addresses: a destroyed node's entry stays until its tweens leave, so
// callers check the slot they get back against the node.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cw {

class Node;

class NodeTable {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The value stored for key, or kNone.
    std::uint32_t Find(const Node* key) const {
        if (count_ == 0) {
            return kNone;
        }
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Entry& e = entries_[i];
            if (e.key == key) {
                return e.value;
            }
            if (e.key == nullptr) {
                return kNone;
            }
        }
    }

    // Stores value for key (replacing an earlier one).
    void Set(const Node* key, std::uint32_t value) { At(key) = value; }

    // The value stored for key, stored as kNone first when there is none: one probe for a
    // caller that reads the value and then replaces it. Valid until the table next changes.
    std::uint32_t& At(const Node* key) {
        if ((count_ + 1) * 2 > entries_.size()) {
            Grow();
        }
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            Entry& e = entries_[i];
            if (e.key == key) {
                return e.value;
            }
            if (e.key == nullptr) {
                e = {key, kNone};
                ++count_;
                return e.value;
            }
        }
    }

    void Erase(const Node* key) {
        if (count_ == 0) {
            return;
        }
        std::size_t i = Home(key);
        while (entries_[i].key != key) {
            if (entries_[i].key == nullptr) {
                return;
            }
            i = (i + 1) & mask_;
        }
        // Shift back every following entry of the run that may sit at the freed place.
        for (std::size_t j = (i + 1) & mask_; entries_[j].key != nullptr; j = (j + 1) & mask_) {
            const std::size_t home = Home(entries_[j].key);
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                entries_[i] = entries_[j];
                i = j;
            }
        }
        entries_[i] = {};
        --count_;
    }

    void Clear() {
        entries_.assign(entries_.size(), Entry{});
        count_ = 0;
    }

    // Reserves room for this many keys without growing.
    void Reserve(std::size_t keys) {
        while (entries_.size() < keys * 2) {
            Grow();
        }
    }

private:
    struct Entry {
        const Node* key = nullptr;
        std::uint32_t value = kNone;
    };

    std::size_t Home(const Node* key) const {
        // Fibonacci hashing of the address (its low bits are alignment).
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void Grow() {
        std::vector<Entry> old = std::move(entries_);
        const std::size_t size = old.empty() ? 64 : old.size() * 2;
        entries_.assign(size, Entry{});
        mask_ = size - 1;
        shift_ = 64;
        for (std::size_t s = size; s > 1; s >>= 1) {
            --shift_;
        }
        count_ = 0;
        for (const Entry& e : old) {
            if (e.key != nullptr) {
                Set(e.key, e.value);
            }
        }
    }

    std::vector<Entry> entries_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t count_ = 0;
};

} // namespace cw
