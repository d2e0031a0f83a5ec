/*
 * Holds an RGBA image of four bytes per pixel, painted on first use when it was given a painter.
 * Pixel reads and writes run the pending painter first, so a write made from outside lands on the
 * finished picture and is not painted over later.
 */
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>

namespace cw {
namespace {

// Rounds to nearest, so 0.5 becomes 128, and clamps first so that out-of-range values cannot wrap.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

Sprite::Sprite(std::string name, int width, int height)
    : name_(std::move(name)), width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u, 0) {}

Sprite::Sprite(std::string name, int width, int height, Painter painter)
    : Sprite(std::move(name), width, height) {
    painter_ = std::move(painter);
}

void Sprite::EnsurePainted() const {
    if (!painter_) {
        return;
    }
    // Cleared first: the painter's own reads and writes must not paint again.
    const Painter painter = std::move(painter_);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly.
    painter_ = nullptr;
    painter(const_cast<Sprite&>(*this));
}

Vec4 Sprite::GetPixel(int x, int y) const {
    EnsurePainted();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Vec4{0.0f};
    }
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(x)) *
                          4u;
    return Vec4{pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]} / 255.0f;
}

void Sprite::SetPixel(int x, int y, const Vec4& color) {
    EnsurePainted();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(x)) *
                          4u;
    pixels_[i] = ToByte(color.x);
    pixels_[i + 1] = ToByte(color.y);
    pixels_[i + 2] = ToByte(color.z);
    pixels_[i + 3] = ToByte(color.w);
}

void Sprite::BlendPixel(int x, int y, const Vec4& color) {
    const Vec4 under = GetPixel(x, y);
    const float a = color.w + under.w * (1.0f - color.w);
    if (a <= 0.0f) {
        SetPixel(x, y, Vec4{0.0f});
        return;
    }
    // Colours are weighted by alpha, then divided by the combined alpha because pixels are stored
    // unpremultiplied. Half-opaque red over half-opaque blue gives alpha 0.75, red 0.67 and blue
    // 0.33.
    const Vec3 rgb = (Vec3{color} * color.w + Vec3{under} * under.w * (1.0f - color.w)) / a;
    SetPixel(x, y, Vec4{rgb, a});
}

} // namespace cw
