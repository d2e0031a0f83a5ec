/*
 * Turns GLSL bodies into linked programs. Build puts the version header on both bodies, compiles
 * the vertex stage, then the fragment stage, links them and only then swaps the result into the
 * object, so a failed build leaves the previous program in place. Uniform looks names up in that
 * program and keeps the locations until the next successful Build. The GL calls need a current
 * context, also in the destructor of a built program.
 */
#include "platform/render/gl/GlShader.h"

#include <fmt/format.h>

#include <vector>

namespace cw::gl {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The length GL reports includes the terminating zero and is 0 without a log; the one-byte
    // minimum then still yields a valid empty string.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return std::string(text.data());
}

// Compiles one stage; 0 and the error text when it fails.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

std::string FinalShaderSource(std::string_view body, GlslDialect dialect) {
    // GLSL wants #version ahead of all other code, so a body must not bring its own. ES fragment
    // shaders have no default float precision, hence the extra lines.
    std::string out = dialect == GlslDialect::Es300
                          ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                          : "#version 330 core\n";
    out.append(body);
    return out;
}

GlProgram::~GlProgram() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

std::optional<std::string> GlProgram::Build(std::string_view name, std::string_view vertexBody,
                                            std::string_view fragmentBody, GlslDialect dialect) {
    std::string error;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, FinalShaderSource(vertexBody, dialect), error);
    if (vertex == 0) {
        return fmt::format("shader program \"{}\": the vertex shader does not compile: {}", name,
                           error);
    }
    const GLuint fragment =
        Compile(GL_FRAGMENT_SHADER, FinalShaderSource(fragmentBody, dialect), error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return fmt::format("shader program \"{}\": the fragment shader does not compile: {}", name,
                           error);
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shaders are still attached, so GL only flags them here and frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = InfoLog(program, true);
        glDeleteProgram(program);
        return fmt::format("shader program \"{}\" does not link: {}", name, error);
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
    program_ = program;
    // Locations belong to one linked program and may mean other uniforms in the next.
    uniforms_.clear();
    return std::nullopt;
}

GLint GlProgram::Uniform(const char* name) {
    const auto it = uniforms_.find(name);
    if (it != uniforms_.end()) {
        return it->second;
    }
    const GLint location = glGetUniformLocation(program_, name);
    // A missing uniform is kept as -1 too; glUniform calls ignore that location.
    uniforms_.emplace(name, location);
    return location;
}

} // namespace cw::gl
