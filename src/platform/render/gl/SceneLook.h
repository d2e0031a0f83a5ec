#pragma once

// The fixed look of the 3D scene: sky gradient, sun, ambient light, fog and shadows.
// Bright and soft, like a toy box under a clear sky. Colours are sRGB, 0 to 1.
#include "platform/runtime/Math.h"

namespace cw::gl {

// Every constant of the scene's lighting and atmosphere.
struct SceneLook {
    // Sky straight up, at the horizon (also the fog colour) and below it.
    Vec3 skyZenith{0.36f, 0.62f, 0.93f};
    Vec3 skyHorizon{0.80f, 0.90f, 0.98f};
    Vec3 skyBelow{0.70f, 0.78f, 0.88f};
    // Direction toward the sun (from behind the runner's shoulder, high up).
    Vec3 toLight{-0.35f, 0.85f, -0.40f};
    Vec3 lightColor{0.78f, 0.76f, 0.70f};
    // Ambient light from above and from below (hemisphere lighting).
    Vec3 ambientSky{0.46f, 0.50f, 0.58f};
    Vec3 ambientGround{0.30f, 0.28f, 0.27f};
    // Fog starts and is complete at these distances from the camera.
    float fogStart = 70.0f;
    float fogEnd = 300.0f;
    // Darkness at the centre of a blob shadow that touches the ground, and the height
    // above the ground at which a shadow has faded out.
    float shadowStrength = 0.42f;
    float shadowFadeHeight = 9.0f;
    // Near and far clipping distances of the camera.
    float nearPlane = 0.3f;
    float farPlane = 400.0f;
};

} // namespace cw::gl
