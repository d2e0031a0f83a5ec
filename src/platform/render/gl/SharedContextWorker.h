#pragma once

// A job run on a worker thread in a GL context shared with the one current on the
// calling thread, so that shader variants can be compiled beside that thread's own GL
// work: the software renderer compiles a variant of a shader the first time a context
// draws with a new state, and contexts sharing objects share those variants too. The
// worker draws into a hidden one-pixel window of the same pixel format (a variant
// depends on the format drawn into). Programs, buffers and textures are shared; vertex
// arrays are not, so the job makes its own.
//
// The context is kept until the worker is destroyed: shaders whose first use was in it
// may still hold on to it. Destroy the worker with the calling thread's context current.
#include <functional>
#include <memory>
#include <thread>

struct SDL_Window;

namespace cw::gl {

class SharedContextWorker {
public:
    // Starts job on a new thread with the shared context current there; nullptr (and the
    // job not run) when no GL context is current here or no shared one can be made.
    static std::unique_ptr<SharedContextWorker> Start(std::function<void()> job);
    // Waits for the job (if still running), then frees the context and its window.
    ~SharedContextWorker();
    SharedContextWorker(const SharedContextWorker&) = delete;
    SharedContextWorker& operator=(const SharedContextWorker&) = delete;

    // Waits until the job has finished; what it drew is then complete for every context.
    void Join();

private:
    SharedContextWorker() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::thread thread_;
};

} // namespace cw::gl
