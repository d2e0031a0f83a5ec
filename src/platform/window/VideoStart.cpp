#include "platform/window/VideoStart.h"

#include "platform/window/GameWindow.h"

#include <SDL.h>

namespace cw {

std::unique_ptr<VideoStart> VideoStart::Begin() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return nullptr;
    }
    // The driver is chosen for the attributes set when it loads.
    SetRequestedGlAttributes();
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    return std::unique_ptr<VideoStart>(new VideoStart());
}

VideoStart::~VideoStart() {
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

} // namespace cw
