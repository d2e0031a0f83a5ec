#pragma once

// One hidden window and GL 3.3 core context shared by a test program: SDL's offscreen
// driver renders through EGL with Mesa's software rasteriser, so no display is needed.
#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace rendertest {

// Side of the square test framebuffer in pixels.
inline constexpr int kViewSize = 128;

// The window and context; error holds SDL's message when either could not be made.
struct GlTestContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;

    GlTestContext() {
        if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("render test", 0, 0, kViewSize, kViewSize,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr) {
            error = SDL_GetError();
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (context == nullptr) {
            error = SDL_GetError();
        }
    }
    ~GlTestContext() {
        if (context != nullptr) {
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    // The program's context, made on first use.
    static GlTestContext& Shared() {
        static GlTestContext shared;
        return shared;
    }
};

// The whole framebuffer as RGBA bytes, rows from the bottom.
inline std::vector<std::uint8_t> ReadFrame() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kViewSize * kViewSize * 4));
    glReadPixels(0, 0, kViewSize, kViewSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace rendertest
