#include "platform/render/gl/ui/UiShader.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <vector>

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

std::optional<std::string> Compile(GLenum stage, const std::string& source, GLuint& shader) {
    shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return std::nullopt;
    }
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    shader = 0;
    return fmt::format("UI {} shader does not compile: {}",
                       stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
}

} // namespace

std::string UiShaderSource(bool fragment, GlslDialect dialect) {
    const char* header = dialect == GlslDialect::Desktop330
                             ? "#version 330 core\n"
                             : "#version 300 es\nprecision highp float;\n";
    return std::string(header) + (fragment ? kFragmentBody : kVertexBody);
}

std::optional<std::string> BuildUiProgram(GlslDialect dialect, UiProgram& out) {
    GLuint vertex = 0;
    GLuint fragment = 0;
    if (auto error = Compile(GL_VERTEX_SHADER, UiShaderSource(false, dialect), vertex)) {
        return error;
    }
    if (auto error = Compile(GL_FRAGMENT_SHADER, UiShaderSource(true, dialect), fragment)) {
        glDeleteShader(vertex);
        return error;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        return fmt::format("UI shader program does not link: {}", log.data());
    }
    out.program = program;
    out.viewportLocation = glGetUniformLocation(program, "uViewport");
    out.textureLocation = glGetUniformLocation(program, "uTexture");
    return std::nullopt;
}

} // namespace cw
