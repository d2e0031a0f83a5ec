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

// A soft (shadow) quad samples a coarser mip level instead of several taps: widening the
// gradients by about twice the blur radius in texels makes the trilinear lookup average
// that footprint. One texture lookup keeps the shader small: a software GL compiles a
// variant of it for each kind of texture it meets, in the frame that first draws one.
constexpr const char* kFragmentBody = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in float vBlur;
layout(location = 0) out vec4 fragColor;
void main() {
    vec2 widen = 2.0 * vBlur / vec2(textureSize(uTexture, 0));
    vec2 dx = dFdx(vUv) + vec2(widen.x, 0.0);
    vec2 dy = dFdy(vUv) + vec2(0.0, widen.y);
    fragColor = textureGrad(uTexture, vUv, dx, dy) * vColor;
}
)";

} // namespace

std::optional<std::string> BuildUiProgram(gl::GlslDialect dialect, gl::GlProgram& program) {
    return program.Build("ui", kVertexBody, kFragmentBody, dialect);
}

} // namespace cw
