#include "platform/render/gl/SharedContextWorker.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace cw::gl {

std::unique_ptr<SharedContextWorker> SharedContextWorker::Start(std::function<void()> job) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (window == nullptr || current == nullptr) {
        return nullptr;
    }
    std::unique_ptr<SharedContextWorker> worker(new SharedContextWorker());
    // SDL's GL attributes are still those the current context was made with.
    worker->window_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (worker->window_ == nullptr) {
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    worker->context_ = SDL_GL_CreateContext(worker->window_);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Making a context makes it current: the caller's goes back.
    SDL_GL_MakeCurrent(window, current);
    if (worker->context_ == nullptr) {
        return nullptr;
    }
    // What this thread has given GL so far (the textures and buffers the job reads) is
    // complete before the other context uses it.
    glFinish();
    worker->thread_ =
        std::thread([window = worker->window_, context = worker->context_, job = std::move(job)] {
            if (SDL_GL_MakeCurrent(window, context) != 0) {
                return;
            }
            job();
            glFinish();
            SDL_GL_MakeCurrent(window, nullptr);
        });
    return worker;
}

void SharedContextWorker::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

SharedContextWorker::~SharedContextWorker() {
    Join();
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

} // namespace cw::gl
