#include "platform/window/WindowedLoop.h"

#include "platform/app/ScriptPlayer.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Printable.h"
#include "platform/window/FrameScheduler.h"
#include "platform/window/GameWindow.h"
#include "platform/window/Screenshot.h"
#include "platform/window/SdlEventBridge.h"
#if CUBEWAY_DEBUG_OVERLAY
#include "platform/window/DebugOverlay.h"
#endif

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("window");
}

// Longest wait for an event while paused, so a quit request is still seen in time.
constexpr int kPausedWaitMilliseconds = 200;

using BenchClock = std::chrono::steady_clock;

// Taken during static initialisation, before main: the start of the process for the
// benchmark's start-up figure.
const BenchClock::time_point kProcessStart = BenchClock::now();

double MillisecondsBetween(BenchClock::time_point from, BenchClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Frames before and after a scene load that count as "around" it: the frames before
// hold the press and release of the button that asks for the reload, and the
// first frames of a fresh scene upload and warm up its meshes.
constexpr std::int64_t kReloadFramesBefore = 6;
constexpr std::int64_t kReloadFramesAfter = 3;

// What --bench-frames collects while the window runs.
struct FrameBench {
    std::vector<double> frameMilliseconds;
    // Draw calls of each frame, in step with frameMilliseconds.
    std::vector<int> frameDrawCalls;
    // Frame indices in which a scene finished loading after the main screen was first
    // drawn (the level reloads).
    std::vector<std::int64_t> reloadFrames;
    std::optional<double> firstMainScreenMilliseconds;
    bool sceneLoaded = false;
};

// The p-quantile (0..1) of values by the nearest-rank rule; values must not be empty.
double Quantile(std::vector<double> values, double p) {
    const auto rank = static_cast<std::size_t>(
        std::max(0.0, std::ceil(p * static_cast<double>(values.size())) - 1.0));
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(std::min(rank, values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void PrintBench(const FrameBench& bench) {
    const auto& ms = bench.frameMilliseconds;
    if (ms.empty()) {
        std::printf("bench: no frame was drawn\n");
        std::fflush(stdout);
        return;
    }
    std::printf("bench: %zu frames\n", ms.size());
    std::printf("frame time median: %.2f ms\n", Quantile(ms, 0.5));
    std::printf("frame time p99: %.2f ms\n", Quantile(ms, 0.99));
    const auto slowest = std::max_element(ms.begin(), ms.end());
    const auto slowestIndex = static_cast<std::size_t>(slowest - ms.begin());
    std::printf("longest frame: %.2f ms (frame %zu, %d draw calls)\n", *slowest, slowestIndex + 1,
                bench.frameDrawCalls[slowestIndex]);
    std::printf("draw calls per frame (mean): %.1f\n",
                static_cast<double>(std::accumulate(bench.frameDrawCalls.begin(),
                                                    bench.frameDrawCalls.end(), std::int64_t{0})) /
                    static_cast<double>(ms.size()));
    if (bench.reloadFrames.empty()) {
        std::printf("longest frame around a scene reload: none (no reload in %zu frames)\n",
                    ms.size());
    } else {
        double longest = 0.0;
        const auto count = static_cast<std::int64_t>(ms.size());
        for (const std::int64_t at : bench.reloadFrames) {
            for (std::int64_t i = std::max<std::int64_t>(0, at - kReloadFramesBefore);
                 i <= std::min(count - 1, at + kReloadFramesAfter); ++i) {
                longest = std::max(longest, ms[static_cast<std::size_t>(i)]);
            }
        }
        std::printf("longest frame around a scene reload: %.2f ms (%zu reloads, first at frame "
                    "%lld)\n",
                    longest, bench.reloadFrames.size(),
                    static_cast<long long>(bench.reloadFrames.front() + 1));
    }
    if (bench.firstMainScreenMilliseconds) {
        std::printf("start-up to first drawn main screen: %.1f ms\n",
                    *bench.firstMainScreenMilliseconds);
    } else {
        std::printf("start-up to first drawn main screen: never drawn\n");
    }
    std::fflush(stdout);
}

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
    // The window is declared first so that it outlives the renderer, whose GL objects
    // need its context to be deleted.
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<FrameRenderer> renderer = makeRenderer ? makeRenderer() : nullptr;
    if (!renderer) {
        return std::string("no renderer was given to draw the window");
    }
    renderer->Prepare(); // overlaps the window's start-up
    std::string error;
    window = GameWindow::Open(settings, error);
    if (!window) {
        return error;
    }
    if (auto failed = renderer->Initialize()) {
        return "the renderer cannot start: " + *failed;
    }

    World& world = app.GetWorld();
    Audio& audio = app.GetAudio();
    SdlEventBridge bridge(*window, app.GetInput().Source());
    bridge.SendScreenSize();
#if CUBEWAY_DEBUG_OVERLAY
    // Declared after the window and the renderer, so its GL objects go first.
    std::unique_ptr<DebugOverlay> overlay = DebugOverlay::Create(*window, error);
    if (overlay) {
        bridge.SetEventFilter([&overlay](const SDL_Event& e) { return overlay->Consume(e); });
    } else {
        Log().Warning("Window: no debug overlay: {}", error);
    }
#endif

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

    const bool benchmarking = options.benchFrames.has_value();
    FrameBench bench;
    std::int64_t frames = 0;
    // The main screen is up once the start-up chain of scene loads has settled: a scene
    // has loaded and no further load is pending at the end of the frame. Loads after that
    // are reloads (a new level).
    const int loadedId = world.AddSceneLoaded([&](Scene&, LoadMode) {
        bench.sceneLoaded = true;
        if (bench.firstMainScreenMilliseconds) {
            bench.reloadFrames.push_back(frames);
        }
    });

    bool screenshotWanted = false;
    const std::function<void()> frame = [&] {
#if CUBEWAY_DEBUG_OVERLAY
        const auto frameBegin = BenchClock::now();
#endif
        app.StepFrame();
        ++frames;
        const WindowSize drawable = draw();
        if (benchmarking) {
            bench.frameDrawCalls.push_back(renderer->DrawCalls());
        }
#if CUBEWAY_DEBUG_OVERLAY
        // Before the screenshot, so that F12 shows the overlay when it is up.
        if (overlay) {
            overlay->Draw(world, app.GetDebugLines(), renderer->DrawCalls());
        }
#endif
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
#if CUBEWAY_DEBUG_OVERLAY
        if (overlay) {
            const auto frameEnd = BenchClock::now();
            overlay->RecordFrame(
                std::chrono::duration<double>(frameBegin.time_since_epoch()).count(),
                MillisecondsBetween(frameBegin, frameEnd));
        }
#endif
        if (!bench.firstMainScreenMilliseconds && bench.sceneLoaded &&
            !world.IsSceneLoadPending()) {
            bench.firstMainScreenMilliseconds =
                MillisecondsBetween(kProcessStart, BenchClock::now());
        }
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
#if CUBEWAY_DEBUG_OVERLAY
        if (requests.toggleOverlay && overlay) {
            overlay->Toggle();
        }
#endif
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
        if (benchmarking) {
            const auto begin = BenchClock::now();
            frame();
            bench.frameMilliseconds.push_back(MillisecondsBetween(begin, BenchClock::now()));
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
    world.RemoveSceneLoaded(loadedId);
    if (options.out) {
        // The frame on screen cannot be read back: the last one is drawn again.
        const WindowSize drawable = draw();
        if (auto failed = CaptureFramebuffer(*options.out, drawable.width, drawable.height)) {
            Log().Error("{}", *failed);
            app.RequestQuit(1);
        } else {
            Log().Info("wrote the last frame ({}x{}) to {}", drawable.width, drawable.height,
                       Printable(options.out->string()));
        }
    }
    if (benchmarking) {
        PrintBench(bench);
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
