#pragma once

// The UI's one shader program: premultiplied texture times premultiplied vertex colour,
// with an optional blur (nine taps) for soft text shadows. Built with the renderer's
// GlProgram, so the same bodies compile as desktop GLSL 3.30 and as GLSL ES 3.00.
#include "platform/render/gl/GlShader.h"

#include <optional>
#include <string>

namespace cw {

// Vertex attribute locations of the UI program.
struct UiShaderLocations {
    static constexpr unsigned int kPosition = 0;
    static constexpr unsigned int kUv = 1;
    static constexpr unsigned int kColor = 2;
    static constexpr unsigned int kBlur = 3;
};

// Compiles and links the UI program for a dialect into program; an error text with the
// compiler's log when it fails.
std::optional<std::string> BuildUiProgram(gl::GlslDialect dialect, gl::GlProgram& program);

} // namespace cw
