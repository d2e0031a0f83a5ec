#include "platform/window/WindowedLoop.h"

#include "platform/app/ScriptPlayer.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Printable.h"
#include "platform/window/FrameBench.h"
#include "platform/window/FrameScheduler.h"
#include "platform/window/GameWindow.h"
#include "platform/window/Screenshot.h"
#include "platform/window/SdlEventBridge.h"
#if CUBEWAY_DEBUG_OVERLAY
#include "platform/window/DebugOverlay.h"
#endif

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("window");
}

// Longest wait for an event while paused, so a quit request is still seen in time.
constexpr int kPausedWaitMilliseconds = 200;

// One windowed run: the window, the renderer and the loop's state, with the steps of a
// frame (update, draw, show), of applying the window's requests and of the loop itself.
class WindowedRun {
public:
    WindowedRun(Application& app, ScriptPlayer* script)
        : app_(app), world_(app.GetWorld()), script_(script),
          scheduler_(SDL_GetPerformanceFrequency()) {}
    ~WindowedRun();
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;

    // Opens the window and starts the renderer; an error text when either fails.
    std::optional<std::string> Open(const RendererFactory& makeRenderer);
    // Runs frames until a quit is requested or the frame limit is reached.
    void Run();

private:
    WindowSize Draw();
    // One frame: update, draw (with the overlay and a wanted screenshot), show.
    void Frame();
    void Apply(const WindowRequests& requests);
    // Waits for events while paused; whether the loop goes on.
    void WaitWhilePaused();
    // Runs the frame that is due (benchmark and --fast: the next one at once).
    void RunDueFrame();
    void WriteScreenshot(const WindowSize& drawable);

    Application& app_;
    World& world_;
    ScriptPlayer* script_;
    // The window is declared first so that it outlives the renderer, whose GL objects
    // need its context to be deleted.
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<FrameRenderer> renderer_;
    std::unique_ptr<SdlEventBridge> bridge_;
#if CUBEWAY_DEBUG_OVERLAY
    // Declared after the window and the renderer, so its GL objects go first.
    std::unique_ptr<DebugOverlay> overlay_;
#endif
    FrameScheduler scheduler_;
    std::optional<FrameBench> bench_;
    std::int64_t frames_ = 0;
    std::optional<int> loadedId_;
    bool screenshotWanted_ = false;
};

WindowedRun::~WindowedRun() {
    if (loadedId_) {
        world_.RemoveSceneLoaded(*loadedId_);
    }
    if (scheduler_.Paused()) {
        app_.GetAudio().Resume();
    }
    if (script_ != nullptr) {
        script_->screenshot = nullptr; // the window it draws from is going away
    }
}

std::optional<std::string> WindowedRun::Open(const RendererFactory& makeRenderer) {
    const AppOptions& options = app_.Options();
    WindowSettings settings;
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.fullscreen = options.fullscreen;
    settings.sizeAsked = options.windowSizeAsked;
    renderer_ = makeRenderer ? makeRenderer() : nullptr;
    if (!renderer_) {
        return std::string("no renderer was given to draw the window");
    }
    renderer_->Prepare(); // overlaps the window's start-up
    std::string error;
    StartupTimeline& timeline = app_.GetStartupTimeline();
    window_ = GameWindow::Open(settings, error, &timeline);
    if (!window_) {
        return error;
    }
    if (auto failed = renderer_->Initialize()) {
        return "the renderer cannot start: " + *failed;
    }
    timeline.Reached("renderer ready");
    app_.FinishDrawnPreparation();
    bridge_ = std::make_unique<SdlEventBridge>(*window_, app_.GetInput().Source());
    bridge_->SetFocusLossPauses(script_ == nullptr && !options.benchFrames);
    bridge_->SendScreenSize();
#if CUBEWAY_DEBUG_OVERLAY
    overlay_ = DebugOverlay::Create(*window_, error);
    if (overlay_) {
        bridge_->SetEventFilter([this](const SDL_Event& e) { return overlay_->Consume(e); });
    } else {
        Log().Warning("Window: no debug overlay: {}", error);
    }
#endif
    if (script_ != nullptr) {
        script_->screenshot = [this](const std::filesystem::path& file) {
            // The script runs before the frame, so the world still looks as it was last
            // drawn; the buffer on screen cannot be read back, so that frame is drawn
            // again into the back buffer (the next frame draws over it).
            const WindowSize drawable = Draw();
            return CaptureFramebuffer(file, drawable.width, drawable.height);
        };
    }
    if (options.benchFrames) {
        bench_.emplace();
        // The main screen is up once the start-up chain of scene loads has settled; loads
        // after that are reloads (a new level).
        loadedId_ =
            world_.AddSceneLoaded([this](Scene&, LoadMode) { bench_->SceneLoaded(frames_); });
    }
    return std::nullopt;
}

WindowSize WindowedRun::Draw() {
    const WindowSize drawable = window_->DrawableSize();
    renderer_->Render(world_, drawable.width, drawable.height);
    return drawable;
}

void WindowedRun::WriteScreenshot(const WindowSize& drawable) {
    screenshotWanted_ = false;
    const auto file = NewScreenshotPath(app_.DataDir());
    if (auto failed = CaptureFramebuffer(file, drawable.width, drawable.height)) {
        Log().Error("{}", *failed);
    } else {
        Log().Info("Screenshot: wrote {}", file.string());
    }
}

void WindowedRun::Frame() {
#if CUBEWAY_DEBUG_OVERLAY
    const auto frameBegin = FrameBench::Clock::now();
#endif
    if (bench_) {
        bench_->BeginFrame();
    }
    app_.StepFrame();
    ++frames_;
    const WindowSize drawable = Draw();
    if (const FrameCaptured captured = app_.TakeFrameCapture()) {
        FramePicture picture{drawable.width, drawable.height, {}};
        if (auto failed = ReadFramebuffer(drawable.width, drawable.height, picture.rgb)) {
            Log().Error("Window: no picture of the frame: {}", *failed);
        } else {
            captured(picture);
        }
    }
#if CUBEWAY_DEBUG_OVERLAY
    // Before the screenshot, so that F12 shows the overlay when it is up.
    if (overlay_) {
        overlay_->Draw(world_, app_.GetDebugLines(), renderer_->DrawCalls());
    }
#endif
    if (screenshotWanted_) {
        WriteScreenshot(drawable);
    }
    window_->Swap();
    if (bench_) {
        // Timed until drawn: the swap may return before the renderer has drawn.
        window_->WaitUntilDrawn();
        bench_->EndFrame(renderer_->DrawCalls());
        const bool wasUp = bench_->StartUpMilliseconds().has_value();
        bench_->FrameShown(world_.IsSceneLoadPending());
        if (frames_ == 1) {
            app_.GetStartupTimeline().Reached("first frame drawn");
        }
        if (!wasUp && bench_->StartUpMilliseconds()) {
            app_.GetStartupTimeline().Reached("main screen drawn");
        }
    }
#if CUBEWAY_DEBUG_OVERLAY
    if (overlay_) {
        const auto frameEnd = FrameBench::Clock::now();
        overlay_->RecordFrame(std::chrono::duration<double>(frameBegin.time_since_epoch()).count(),
                              FrameBench::MillisecondsBetween(frameBegin, frameEnd));
    }
#endif
}

void WindowedRun::Apply(const WindowRequests& requests) {
    if (requests.quit) {
        app_.RequestQuit(0);
    }
    if (requests.toggleFullscreen) {
        window_->ToggleFullscreen();
    }
    screenshotWanted_ = screenshotWanted_ || requests.screenshot;
#if CUBEWAY_DEBUG_OVERLAY
    if (requests.toggleOverlay && overlay_) {
        overlay_->Toggle();
    }
#endif
    if (requests.pause && !scheduler_.Paused()) {
        scheduler_.Pause();
        app_.GetAudio().Pause();
        Log().Info("Window: paused at game time {:.2f} s", world_.GetTime().GameTime());
    } else if (requests.resume && scheduler_.Paused()) {
        scheduler_.Resume(SDL_GetPerformanceCounter());
        app_.GetAudio().Resume();
        Log().Info("Window: resumed");
        app_.NotifyResumed();
    }
}

void WindowedRun::WaitWhilePaused() {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kPausedWaitMilliseconds) != 0) {
        Apply(bridge_->Handle(event));
    }
}

void WindowedRun::RunDueFrame() {
    if (bench_ || app_.Options().fast) {
        Frame(); // unpaced
        return;
    }
    const std::uint64_t now = SDL_GetPerformanceCounter();
    scheduler_.SetFramesPerSecond(world_.GetTime().TargetFrameRate(), now);
    if (!scheduler_.RunDue(now, [this] { Frame(); })) {
        const double ticksToNanoseconds = 1e9 / static_cast<double>(SDL_GetPerformanceFrequency());
        std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<std::int64_t>(
            static_cast<double>(scheduler_.WaitTicks(now)) * ticksToNanoseconds)));
    }
}

void WindowedRun::Run() {
    scheduler_.Start(SDL_GetPerformanceCounter(), world_.GetTime().TargetFrameRate());
    const std::int64_t limit = app_.Options().frames.value_or(-1);
    while (!app_.QuitRequested() && (limit < 0 || frames_ < limit)) {
        Apply(bridge_->PumpAll());
        if (app_.QuitRequested()) {
            break;
        }
        if (scheduler_.Paused()) {
            WaitWhilePaused();
        } else {
            RunDueFrame();
        }
    }
    // --out: the last frame, drawn again (the frame on screen cannot be read back). A map
    // (--render-level) writes its own picture.
    if (app_.Options().out && !app_.Options().renderLevel) {
        const WindowSize drawable = Draw();
        if (auto failed =
                CaptureFramebuffer(*app_.Options().out, drawable.width, drawable.height)) {
            Log().Error("{}", *failed);
            app_.RequestQuit(1);
        } else {
            Log().Info("wrote the last frame ({}x{}) to {}", drawable.width, drawable.height,
                       Printable(app_.Options().out->string()));
        }
    }
    if (bench_) {
        bench_->Print();
        std::printf("start-up timeline: %s\n", app_.GetStartupTimeline().Text().c_str());
        std::fflush(stdout);
    }
}

} // namespace

RendererFactory DefaultRendererFactory(std::shared_ptr<const ArtRegistry> art,
                                       StartupTimeline* timeline) {
    return [art = std::move(art), timeline] { return MakeGlRenderer(art, timeline); };
}

std::optional<std::string> RunWindowed(Application& app, ScriptPlayer* script,
                                       const RendererFactory& makeRenderer) {
    WindowedRun run(app, script);
    if (auto failed = run.Open(makeRenderer)) {
        return failed;
    }
    run.Run();
    return std::nullopt;
}

} // namespace cw
