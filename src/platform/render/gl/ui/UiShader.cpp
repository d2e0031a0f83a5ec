#include "platform/render/gl/ui/UiShader.h"
namespace cw {
namespace {

constexpr const char* kVertexBody = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aBlur;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out float vBlur;
void main() {
    vUv = aUv;
    vColor = aColor;
    vBlur = aBlur;
    gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The blur samples with explicit gradients, taken before the branch: implicit ones are
// undefined where neighbouring fragments take different sides of it.
constexpr const char* kFragmentBody = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in float vBlur;
layout(location = 0) out vec4 fragColor;
void main() {
    vec2 dx = dFdx(vUv);
    vec2 dy = dFdy(vUv);
    vec4 tex;
    if (vBlur > 0.0) {
        vec2 t = vBlur / vec2(textureSize(uTexture, 0));
        tex = textureGrad(uTexture, vUv, dx, dy) * 4.0;
        tex += (textureGrad(uTexture, vUv + vec2(t.x, 0.0), dx, dy) +
                textureGrad(uTexture, vUv - vec2(t.x, 0.0), dx, dy) +
                textureGrad(uTexture, vUv + vec2(0.0, t.y), dx, dy) +
                textureGrad(uTexture, vUv - vec2(0.0, t.y), dx, dy)) * 2.0;
        tex += textureGrad(uTexture, vUv + t, dx, dy) + textureGrad(uTexture, vUv - t, dx, dy) +
               textureGrad(uTexture, vUv + vec2(t.x, -t.y), dx, dy) +
               textureGrad(uTexture, vUv + vec2(-t.x, t.y), dx, dy);
        tex /= 16.0;
    } else {
        tex = textureGrad(uTexture, vUv, dx, dy);
    }
    fragColor = tex * vColor;
}
)";

} // namespace

std::optional<std::string> BuildUiProgram(gl::GlslDialect dialect, gl::GlProgram& program) {
    return program.Build("ui", kVertexBody, kFragmentBody, dialect);
}

} // namespace cw
