#pragma once

// EaseValue for the tween step (internal to tween/: it includes tweeny, which only the
// platform layer may see).
#include "platform/tween/Ease.h"

// tweeny's easing header uses fixed-width types without including their header.
#include <cstdint>
#include <tweeny/easing.h>

namespace cw {

// The same value as EaseValue(ease, t). Nearly every live tween is a follow tween with no
// ease chosen (OutQuad), so that curve is evaluated inline, with tweeny's formula; the
// call into the full switch of EaseValue cost more than the curve itself.
[[gnu::always_inline]] inline float EaseAt(Ease ease, float t) {
    if ((ease == Ease::Unset || ease == Ease::OutQuad) && t > 0.0f && t < 1.0f) {
        return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
    }
    return EaseValue(ease, t);
}

} // namespace cw
