#pragma once

// The bodies of the renderer's shaders (see GlShader.h for the version lines). They use
// only what GLSL 3.30 core and GLSL ES 3.00 share: explicit attribute and output
// locations, no uniform locations, no implicit conversions.
#include <string_view>

namespace cw::gl::shaders {

// Lit, fogged meshes, one instance per node: model matrix, base and edge colour, gloss
// and emission come per instance. The light that does not depend on the view (wrapped
// diffuse, hemisphere ambient, emission) is lit per vertex: most meshes are flat-faced,
// so it is the same on every pixel of a face, and the round parts (spheres, cylinders)
// are fine enough for their light to be interpolated. The highlight and the fog depend
// on the view and stay per pixel. The fragment shader runs for every covered pixel on a
// software renderer, and each of its instructions and interpolated values costs on every
// one of them, so it gets what it can from the vertices: the vector to the camera (affine
// in the position, so interpolated exactly) and, for the highlight, the dot product of
// the sunlight's mirror direction off the surface (which depends on the normal alone)
// with that vector, scaled by the highlight's falloff. On a flat face the mirror direction
// is the same at every point and the vector to the camera is affine, so their dot product
// is affine too and interpolated exactly; across a curved part's small triangles it is
// close to the product of the interpolated vectors. The per-instance alpha and highlight
// shape do not change across the mesh (flat, not interpolated).
inline constexpr std::string_view kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aPaint;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iBase;
layout(location = 8) in vec4 iEdge;
layout(location = 9) in vec2 iSurface;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec3 vToCamera;
out float vMirror;
out vec3 vLit;
flat out vec3 vSurface;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Rotation times scale: the inverse transpose is the matrix divided by the squared
    // scale of each axis.
    mat3 m = mat3(model);
    vec3 invScale2 = vec3(1.0 / max(dot(m[0], m[0]), 1e-12),
                          1.0 / max(dot(m[1], m[1]), 1e-12),
                          1.0 / max(dot(m[2], m[2]), 1e-12));
    vec3 n = normalize(m * (aNormal * invScale2));
    vec3 albedo = mix(iBase.rgb, iEdge.rgb, aPaint.x) * aPaint.y;
    // Wrapped (half-Lambert) light: no face turns fully dark.
    float wrapped = dot(n, uToLight) * 0.5 + 0.5;
    vec3 diffuse = uLightColor * (wrapped * wrapped);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vToCamera = uCameraPosition - world.xyz;
    vLit = albedo * (ambient + diffuse) + albedo * clamp(iSurface.y, 0.0, 1.0);
    float gloss = clamp(iSurface.x, 0.0, 1.0);
    // The highlight's exponent over 32: the fragment's power of 8 times the 4 by which the
    // mirror angle's cosine falls slower than the half vector's (see kMeshFragment).
    float falloff = mix(8.0, 96.0, gloss) / 32.0;
    vMirror = dot(reflect(-uToLight, n), vToCamera) * falloff;
    // The alpha, the highlight's strength and the highlight's base before the angle.
    vSurface = vec3(iBase.a, gloss * 0.5, 1.0 - falloff);
    gl_Position = uViewProjection * world;
}
)";

// The highlight: dot(n, h)^e with h the half vector between the light and the view, taken
// from the angle between the light's mirror direction r and the view instead, which needs
// no normalised half vector per pixel. With the angle t between r and the view,
// dot(n, h) = cos(t / 2), and 1 - cos(t / 2) is (1 - cos t) / 4 near the highlight's
// centre (to the second order, where it shows; 0.85 of it at 60 degrees, where it has
// faded). The base of the power, 1 - (1 - cos t) e / 32, is the interpolated mirror term
// (dot(r, v) e / 32 for the unnormalised vector v to the camera) over the distance plus
// 1 - e / 32. The fog's smoothstep takes its range as a scale and an offset (uFogRange:
// 1 / (end - start), -start / (end - start)).
inline constexpr std::string_view kMeshFragment = R"(
in vec3 vToCamera;
in float vMirror;
in vec3 vLit;
flat in vec3 vSurface;
uniform vec3 uLightColor;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
layout(location = 0) out vec4 oColor;
void main() {
    float distance2 = max(dot(vToCamera, vToCamera), 1e-8);
    float inverseDistance = inversesqrt(distance2);
    // dot(n, h) to the power e (8 to 96) as (1 - (1 - cos t) e / 32)^8: three squarings
    // instead of a pow, the same near the highlight's centre.
    float x = max(vMirror * inverseDistance + vSurface.z, 0.0);
    x *= x;
    x *= x;
    x *= x;
    vec3 color = vLit + uLightColor * (x * vSurface.y);
    float t = clamp(distance2 * inverseDistance * uFogRange.x + uFogRange.y, 0.0, 1.0);
    float fog = t * t * (3.0 - 2.0 * t);
    oColor = vec4(mix(color, uFogColor, fog), vSurface.x);
}
)";

// The sky: a grid of cells over the whole screen on the far plane, drawn after the opaque
// meshes with the depth test, so only what they leave uncovered is written. Its gradient
// is found per vertex and interpolated: the sky covers about half of a running frame, and
// a software renderer pays for every instruction of a fragment shader on each of those
// pixels. The gradient is smooth across a cell except just above the horizon, where
// pow(y, 0.55) rises steeply (taken as s (0.8496 + 0.1504 s) with s = sqrt(y), within
// 0.007 of it); uCells (columns, rows) is fine enough there for the cells' straight
// ramps to stay within 7 levels of the exact curve (in a 540 x 960 frame, 1 % of the
// pixels differ by more than 3). Across a row the gradient changes by about a level, so
// one column is enough. Every vertex costs the main thread, which shades the vertices
// before the rasteriser starts, and every cell edge makes the rasteriser split blocks it
// could fill whole, so the grid is no finer than that: 4 x 48 cells saved half as much.
// The view ray to the far plane is affine in the screen position (the far plane is flat).
inline constexpr std::string_view kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
uniform ivec2 uCells;
out vec3 vColor;
// The corners of a cell's two triangles.
const ivec2 kCorners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1),
                                   ivec2(0, 1), ivec2(1, 0), ivec2(1, 1));
void main() {
    int cell = gl_VertexID / 6;
    ivec2 corner = kCorners[gl_VertexID - cell * 6];
    ivec2 at = ivec2(cell - (cell / uCells.x) * uCells.x, cell / uCells.x) + corner;
    vec2 ndc = vec2(at) / vec2(uCells) * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec3 ray = far.xyz / far.w - uCameraPosition;
    float y = ray.y * inversesqrt(dot(ray, ray));
    float s = sqrt(max(y, 0.0));
    vColor = y >= 0.0 ? mix(uHorizon, uZenith, s * (0.8496 + 0.1504 * s))
                      : mix(uHorizon, uBelow, clamp(-y * 4.0, 0.0, 1.0));
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

inline constexpr std::string_view kSkyFragment = R"(
in vec3 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(vColor, 1.0);
}
)";

// The sky grid's columns and rows (uCells of kSkyVertex), six vertices per cell.
inline constexpr int kSkyColumns = 1;
inline constexpr int kSkyRows = 32;
inline constexpr int kSkyVertexCount = kSkyColumns * kSkyRows * 6;

// Blob shadows: a flat quad on the ground per caster, darkest at its centre.
inline constexpr std::string_view kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPlace;
layout(location = 2) in vec2 iShape;
uniform mat4 uViewProjection;
out vec2 vCorner;
out float vStrength;
void main() {
    vec3 world = iPlace.xyz + vec3(aCorner.x * iShape.x, 0.0, aCorner.y * iShape.y);
    vCorner = aCorner;
    vStrength = iPlace.w;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

inline constexpr std::string_view kShadowFragment = R"(
in vec2 vCorner;
in float vStrength;
layout(location = 0) out vec4 oColor;
void main() {
    float r = length(vCorner);
    float alpha = vStrength * (1.0 - smoothstep(0.45, 1.0, r));
    oColor = vec4(0.08, 0.10, 0.16, alpha);
}
)";

// Text in the scene: glyph quads from the atlas, tinted, fogged.
inline constexpr std::string_view kTextVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr std::string_view kTextFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uAtlas;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
layout(location = 0) out vec4 oColor;
void main() {
    float coverage = texture(uAtlas, vUv).a;
    if (coverage < 0.02) {
        discard;
    }
    float fog = smoothstep(uFogRange.x, uFogRange.y, length(uCameraPosition - vWorld));
    oColor = vec4(mix(vColor.rgb, uFogColor, fog), vColor.a * coverage);
}
)";

// Particles: camera-facing quads, one instance each. iPlace is the centre and half size,
// iSpin the turn in the view plane, the squash of a tumbling scrap and the roundness
// (0 a hard-edged square, 1 a soft dot).
inline constexpr std::string_view kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPlace;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iSpin;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
out float vRound;
out vec3 vWorld;
void main() {
    vec2 corner = vec2(aCorner.x, aCorner.y * iSpin.y);
    float c = cos(iSpin.x);
    float s = sin(iSpin.x);
    vec2 turned = vec2(corner.x * c - corner.y * s, corner.x * s + corner.y * c);
    vec3 world = iPlace.xyz + (uRight * turned.x + uUp * turned.y) * iPlace.w;
    vCorner = aCorner;
    vColor = iColor;
    vRound = iSpin.z;
    vWorld = world;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

inline constexpr std::string_view kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vRound;
in vec3 vWorld;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
layout(location = 0) out vec4 oColor;
void main() {
    float soft = 1.0 - smoothstep(0.35, 1.0, length(vCorner));
    float alpha = vColor.a * mix(1.0, soft, vRound);
    if (alpha < 0.01) {
        discard;
    }
    float fog = smoothstep(uFogRange.x, uFogRange.y, length(uCameraPosition - vWorld));
    oColor = vec4(mix(vColor.rgb, uFogColor, fog), alpha);
}
)";

} // namespace cw::gl::shaders
