#pragma once

// GLSL programs of the renderer. Each shader is written once, without a version line;
// the final source puts the desktop (GLSL 3.30 core) or the phone (GLSL ES 3.00) header
// in front of it, so the same text serves both GL flavours.
#include <epoxy/gl.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cw::gl {

// The GL flavour a shader is compiled for.
enum class GlslDialect { Desktop330, Es300 };

// The complete source of a shader body for a dialect: the version line, for ES also the
// precision lines, then the body.
std::string FinalShaderSource(std::string_view body, GlslDialect dialect);

// A linked vertex + fragment program; owns its GL object.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Compiles both bodies for the dialect and links them; the error names the program
    // and the stage and carries the driver's log.
    std::optional<std::string> Build(std::string_view name, std::string_view vertexBody,
                                     std::string_view fragmentBody,
                                     GlslDialect dialect = GlslDialect::Desktop330);
    GLuint Id() const { return program_; }
    // Makes the program current.
    void Use() const { glUseProgram(program_); }
    // The location of a uniform (-1 when the program does not use it), looked up once.
    GLint Uniform(const char* name);

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

} // namespace cw::gl
