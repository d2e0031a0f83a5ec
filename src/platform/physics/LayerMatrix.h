#pragma once

// Which collision layers see each other: a symmetric 32 x 32 table of bits, one row per
// layer. Row bits are what the collision library uses as a collider's filter mask.
#include <array>
#include <cstdint>

namespace cw {

// The project's layer-contact matrix; every pair of layers collides until told otherwise.
class LayerMatrix {
public:
    // Number of layers (0 to 31), the same as Node::Layer's range.
    static constexpr int kLayerCount = 32;

    LayerMatrix() { rows_.fill(~std::uint32_t{0}); }

    // True for a layer index the matrix has.
    static constexpr bool IsValid(int layer) { return layer >= 0 && layer < kLayerCount; }

    // Sets whether layers a and b collide (both directions). Both must be valid.
    void Set(int a, int b, bool collide) {
        if (collide) {
            rows_[Index(a)] |= Bit(b);
            rows_[Index(b)] |= Bit(a);
        } else {
            rows_[Index(a)] &= ~Bit(b);
            rows_[Index(b)] &= ~Bit(a);
        }
    }
    // True when layers a and b collide. Both must be valid.
    bool Collide(int a, int b) const { return (rows_[Index(a)] & Bit(b)) != 0; }
    // The layers that layer collides with, one bit per layer.
    std::uint32_t Row(int layer) const { return rows_[Index(layer)]; }
    // The bit of a layer in a row.
    static std::uint32_t Bit(int layer) { return std::uint32_t{1} << Index(layer); }

private:
    static std::size_t Index(int layer) { return static_cast<std::size_t>(layer); }

    std::array<std::uint32_t, kLayerCount> rows_{};
};

} // namespace cw
