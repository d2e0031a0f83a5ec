#include "platform/window/WindowedLoop.h"

#include "platform/app/ScriptPlayer.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/window/FrameScheduler.h"
#include "platform/window/GameWindow.h"
#include "platform/window/Screenshot.h"
#include "platform/window/SdlEventBridge.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("window");
}

// Longest wait for an event while paused, so a quit request is still seen in time.
constexpr int kPausedWaitMilliseconds = 200;

} // namespace

RendererFactory DefaultRendererFactory() {
    return [] { return MakeGlRenderer(); };
}

std::optional<std::string> RunWindowed(Application& app, ScriptPlayer* script,
                                       const RendererFactory& makeRenderer) {
    const AppOptions& options = app.Options();
    WindowSettings settings;
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.fullscreen = options.fullscreen;
    std::string error;
    std::unique_ptr<GameWindow> window = GameWindow::Open(settings, error);
    if (!window) {
        return error;
    }
    std::unique_ptr<FrameRenderer> renderer = makeRenderer ? makeRenderer() : nullptr;
    if (!renderer) {
        return std::string("no renderer was given to draw the window");
    }
    if (auto failed = renderer->Initialize()) {
        return "the renderer cannot start: " + *failed;
    }

    World& world = app.GetWorld();
    Audio& audio = app.GetAudio();
    SdlEventBridge bridge(*window, app.GetInput().Source());
    bridge.SendScreenSize();

    auto draw = [&] {
        const WindowSize drawable = window->DrawableSize();
        renderer->Render(world, drawable.width, drawable.height);
        return drawable;
    };
    if (script != nullptr) {
        script->screenshot =
            [&draw](const std::filesystem::path& file) -> std::optional<std::string> {
            // The script runs before the frame, so the world still looks as it was last
            // drawn; the buffer on screen cannot be read back, so that frame is drawn
            // again into the back buffer (the next frame draws over it).
            const WindowSize drawable = draw();
            return CaptureFramebuffer(file, drawable.width, drawable.height);
        };
    }

    bool screenshotWanted = false;
    std::int64_t frames = 0;
    const std::function<void()> frame = [&] {
        app.StepFrame();
        ++frames;
        const WindowSize drawable = draw();
        if (screenshotWanted) {
            screenshotWanted = false;
            const auto file = NewScreenshotPath(app.DataDir());
            if (auto failed = CaptureFramebuffer(file, drawable.width, drawable.height)) {
                Log().Error("{}", *failed);
            } else {
                Log().Info("Screenshot: wrote {}", file.string());
            }
        }
        window->Swap();
    };

    FrameScheduler scheduler(SDL_GetPerformanceFrequency());
    scheduler.Start(SDL_GetPerformanceCounter(), world.GetTime().TargetFrameRate());
    auto apply = [&](const WindowRequests& requests) {
        if (requests.quit) {
            app.RequestQuit(0);
        }
        if (requests.toggleFullscreen) {
            window->ToggleFullscreen();
        }
        screenshotWanted = screenshotWanted || requests.screenshot;
        if (requests.pause && !scheduler.Paused()) {
            scheduler.Pause();
            audio.Pause();
            Log().Info("Window: paused at game time {:.2f} s", world.GetTime().GameTime());
        } else if (requests.resume && scheduler.Paused()) {
            scheduler.Resume(SDL_GetPerformanceCounter());
            audio.Resume();
            Log().Info("Window: resumed");
        }
    };

    const std::int64_t limit = options.frames.value_or(-1);
    const double ticksToNanoseconds = 1e9 / static_cast<double>(SDL_GetPerformanceFrequency());
    while (!app.QuitRequested() && (limit < 0 || frames < limit)) {
        apply(bridge.PumpAll());
        if (app.QuitRequested()) {
            break;
        }
        if (scheduler.Paused()) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, kPausedWaitMilliseconds) != 0) {
                apply(bridge.Handle(event));
            }
            continue;
        }
        if (options.fast) {
            frame();
            continue;
        }
        const std::uint64_t now = SDL_GetPerformanceCounter();
        scheduler.SetFramesPerSecond(world.GetTime().TargetFrameRate(), now);
        if (!scheduler.RunDue(now, frame)) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<std::int64_t>(
                static_cast<double>(scheduler.WaitTicks(now)) * ticksToNanoseconds)));
        }
    }
    if (scheduler.Paused()) {
        audio.Resume();
    }
    if (script != nullptr) {
        script->screenshot = nullptr; // the window it draws from is going away
    }
    return std::nullopt;
}

} // namespace cw
