#pragma once

// The UI's one shader program: premultiplied texture times premultiplied vertex colour,
// with an optional blur (nine taps) for soft text shadows. The same source compiles as
// desktop GLSL 3.30 and as GLSL ES 3.00; only the version and precision lines differ.
#include <optional>
#include <string>

namespace cw {

// Which GLSL the shader is built for.
enum class GlslDialect { Desktop330, Es300 };

// Vertex attribute locations of the UI program.
struct UiShaderLocations {
    static constexpr unsigned int kPosition = 0;
    static constexpr unsigned int kUv = 1;
    static constexpr unsigned int kColor = 2;
    static constexpr unsigned int kBlur = 3;
};

// The full source of one stage (vertex or fragment) for a dialect.
std::string UiShaderSource(bool fragment, GlslDialect dialect);

// The linked program, or an error text with the compiler's log.
struct UiProgram {
    unsigned int program = 0;
    int viewportLocation = -1;
    int textureLocation = -1;
};
std::optional<std::string> BuildUiProgram(GlslDialect dialect, UiProgram& out);

} // namespace cw
