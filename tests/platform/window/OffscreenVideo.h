#pragma once

// Window tests run on SDL's offscreen video driver (EGL on Mesa's software renderer), so
// they need no display; set SDL_VIDEODRIVER beforehand to try another driver (x11 under
// xvfb-run). Also keeps these tests off the sound card.
#include <cstdlib>

namespace cwtest {

inline void UseOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

} // namespace cwtest
