/*
 * Channels are first turned into linear light, the form in which mixing and weighting them is
 * valid. From there one path leads through LabOfLinear to the coordinates that Ciede2000 compares,
 * and the other through Luminance to ContrastRatio. LabSeen takes the first path with a 3x3 matrix
 * inserted before the Lab step. The functions keep no state and expect colour channels from 0 to
 * 1.
 */
#pragma once

// Colour measures the material tests judge the palettes by: sRGB to CIELAB (D65), the
// CIEDE2000 difference, the WCAG contrast ratio and simulated colour-vision deficiency
// (Machado, Oliveira and Fernandes 2009, severity 1, applied to linear RGB).
#include "platform/runtime/Math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace uitest {

// CIELAB coordinates.
struct Lab {
    double L;
    double a;
    double b;
};

// One colour channel from sRGB encoding to linear light.
inline double ToLinear(double c) {
    // The straight piece near black also keeps a negative channel away from pow. A channel of 0.5
    // takes the curve and gives about 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Linear RGB of an sRGB colour.
inline std::array<double, 3> LinearOf(const cw::Vec4& srgb) {
    // The fourth component is dropped, so a translucent colour is measured as if opaque.
    return {ToLinear(srgb.x), ToLinear(srgb.y), ToLinear(srgb.z)};
}

// CIELAB of a linear RGB colour, D65 white.
inline Lab LabOfLinear(const std::array<double, 3>& rgb) {
    const auto [r, g, b] = rgb;
    // Each sum is scaled so that white (1, 1, 1) gives x, y and z of about 1, hence L = 100 and a
    // = b = 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const auto f = [](double t) {
        // The cube root is infinitely steep at zero, so a line replaces it for small t. The two
        // meet at 216/24389, where both give 24/116, and t = 0 gives 16/116, which makes L zero
        // for black.
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// CIELAB of an sRGB colour.
inline Lab LabOf(const cw::Vec4& srgb) {
    return LabOfLinear(LinearOf(srgb));
}

// The CIEDE2000 colour difference (kL = kC = kH = 1).
inline double Ciede2000(const Lab& p, const Lab& q) {
    const auto rad = [](double deg) { return deg * std::numbers::pi / 180.0; };
    const auto deg = [](double r) { return r * 180.0 / std::numbers::pi; };
    const auto pow7 = [](double v) { return std::pow(v, 7.0); };
    const double cBar = (std::hypot(p.a, p.b) + std::hypot(q.a, q.b)) / 2.0;
    // Stretches the a axis for near-greys: the factor 1 + g is 1.5 at zero chroma and falls
    // towards 1 for vivid colours.
    const double g = 0.5 * (1.0 - std::sqrt(pow7(cBar) / (pow7(cBar) + pow7(25.0))));
    const double a1 = (1.0 + g) * p.a;
    const double a2 = (1.0 + g) * q.a;
    const double c1 = std::hypot(a1, p.b);
    const double c2 = std::hypot(a2, q.b);
    const auto hue = [&](double a, double b) {
        // A grey has no hue; fixing it at 0 is what the mean hue below relies on.
        if (a == 0.0 && b == 0.0) {
            return 0.0;
        }
        const double h = deg(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(a1, p.b);
    const double h2 = hue(a2, q.b);
    double dh = 0.0;
    if (c1 * c2 != 0.0) {
        dh = h2 - h1;
        // Takes the short way round the circle: hues 350 and 10 differ by -340, which becomes 20.
        dh = dh > 180.0 ? dh - 360.0 : (dh < -180.0 ? dh + 360.0 : dh);
    }
    const double dH = 2.0 * std::sqrt(c1 * c2) * std::sin(rad(dh / 2.0));
    const double lBar = (p.L + q.L) / 2.0;
    const double cBarP = (c1 + c2) / 2.0;
    // If either colour is grey its hue is 0, so the sum is simply the other colour's hue and must
    // not be halved.
    double hBar = h1 + h2;
    if (c1 * c2 != 0.0) {
        if (std::abs(h1 - h2) <= 180.0) {
            hBar = (h1 + h2) / 2.0;
        } else {
            // The mean must lie on the short arc: 340 and 10 give (350 + 360) / 2 = 355, not 175.
            hBar = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
        }
    }
    const double t = 1.0 - 0.17 * std::cos(rad(hBar - 30.0)) + 0.24 * std::cos(rad(2.0 * hBar)) +
                     0.32 * std::cos(rad(3.0 * hBar + 6.0)) -
                     0.20 * std::cos(rad(4.0 * hBar - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hBar - 275.0) / 25.0, 2.0));
    const double rc = 2.0 * std::sqrt(pow7(cBarP) / (pow7(cBarP) + pow7(25.0)));
    const double sl =
        1.0 + 0.015 * std::pow(lBar - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lBar - 50.0, 2.0));
    const double sc = 1.0 + 0.045 * cBarP;
    const double sh = 1.0 + 0.015 * cBarP * t;
    // Couples chroma and hue differences around blue, as dTheta peaks at hue 275 and fades quickly
    // away from it.
    const double rt = -std::sin(rad(2.0 * dTheta)) * rc;
    const double dl = (q.L - p.L) / sl;
    const double dc = (c2 - c1) / sc;
    const double dhs = dH / sh;
    // The last product is signed, so dc and dhs must both be taken as q minus p; swapping the
    // colours flips both and leaves the result unchanged.
    return std::sqrt(dl * dl + dc * dc + dhs * dhs + rt * dc * dhs);
}

// Relative luminance of an sRGB colour (WCAG 2).
inline double Luminance(const cw::Vec4& srgb) {
    const auto [r, g, b] = LinearOf(srgb);
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// The WCAG contrast ratio of two colours, 1 to 21.
inline double ContrastRatio(const cw::Vec4& p, const cw::Vec4& q) {
    const double lp = Luminance(p);
    const double lq = Luminance(q);
    // Sorting by luminance makes the argument order irrelevant. White on black gives 1.05 / 0.05 =
    // 21.
    return (std::max(lp, lq) + 0.05) / (std::min(lp, lq) + 0.05);
}

// How a colour is seen.
enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

inline const char* VisionName(Vision v) {
    switch (v) {
    case Vision::Protanopia:
        return "protanopia";
    case Vision::Deuteranopia:
        return "deuteranopia";
    case Vision::Tritanopia:
        return "tritanopia";
    default:
        return "normal vision";
    }
}

// CIELAB of an sRGB colour as seen with the given vision.
inline Lab LabSeen(const cw::Vec4& srgb, Vision vision) {
    using Matrix = std::array<std::array<double, 3>, 3>;
    // Rows produce the seen red, green and blue. Each row sums to about 1, so greys pass through
    // nearly unchanged.
    static constexpr Matrix kProtanopia{{{0.152286, 1.052583, -0.204868},
                                         {0.114503, 0.786281, 0.099216},
                                         {-0.003882, -0.048116, 1.051998}}};
    static constexpr Matrix kDeuteranopia{{{0.367322, 0.860646, -0.227968},
                                           {0.280085, 0.672501, 0.047413},
                                           {-0.011820, 0.042940, 0.968881}}};
    static constexpr Matrix kTritanopia{{{1.255528, -0.076749, -0.178779},
                                         {-0.078411, 0.930809, 0.147602},
                                         {0.004733, 0.691367, 0.303900}}};
    const std::array<double, 3> linear = LinearOf(srgb);
    if (vision == Vision::Normal) {
        return LabOfLinear(linear);
    }
    const Matrix& m = vision == Vision::Protanopia     ? kProtanopia
                      : vision == Vision::Deuteranopia ? kDeuteranopia
                                                       : kTritanopia;
    std::array<double, 3> seen{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double v = m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2];
        // Negative weights can leave the displayable range: pure blue under protanopia gives red
        // -0.204868, held at 0.
        seen[i] = std::clamp(v, 0.0, 1.0);
    }
    return LabOfLinear(seen);
}

} // namespace uitest
