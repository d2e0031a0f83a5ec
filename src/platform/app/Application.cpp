#include "platform/app/Application.h"

#include "platform/Version.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/render/ArtRegistry.h"
#include "platform/runtime/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/services/Log.h"
#include "platform/services/Printable.h"
#include "platform/services/Random.h"
#include "platform/services/Resources.h"
#include "platform/store/DataDir.h"
#include "platform/store/DataDirLock.h"
#include "platform/store/Store.h"
#include "platform/window/VideoStart.h"
#include "platform/window/WindowedLoop.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

#ifndef CUBEWAY_SOURCE_DIR
#define CUBEWAY_SOURCE_DIR "."
#endif

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("app");
}

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

std::uint64_t SeedFromClock() {
    // The one place the seed may come from the clock; it is logged so that the run can
    // be repeated with --seed.
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count() &
                                      0x7fffffffffffffff);
}

} // namespace

Application::Application(AppOptions options) : options_(std::move(options)) {}

Application::~Application() {
    FinishDrawnPreparation();
    Shutdown();
    // The world goes first: its components may still use the services while they are
    // torn down.
    world_.reset();
}

std::string Application::Version() {
    return kVersion;
}

double Application::WallMilliseconds() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
        .count();
}

RunningPlatform Application::Platform() {
#if defined(__ANDROID__)
    return RunningPlatform::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return RunningPlatform::IOS;
#else
    return RunningPlatform::Desktop;
#endif
}

std::optional<std::string> Application::RegisterArt(const GameDefinition& game) {
    auto art = std::make_shared<ArtRegistry>();
    if (game.registerArt) {
        game.registerArt(*art);
    }
    const std::vector<std::string> problems = art->Problems();
    if (!problems.empty()) {
        std::string text = "the game's art does not register: " + problems.front();
        for (std::size_t i = 1; i < problems.size(); ++i) {
            text += "; " + problems[i];
        }
        return text;
    }
    // A node asking for art nobody registered stops the game as a start-up error does.
    art->onMissing = [this](const std::string& error) {
        Log().Error("{}", error);
        RequestQuit(2);
    };
    art_ = std::move(art);
    return std::nullopt;
}

std::optional<int> Application::OpenDataDir() {
    std::optional<std::filesystem::path> wanted = options_.dataDir;
    if (options_.scratchData && !wanted) {
        std::string error;
        if (auto made = ScratchDataDir::Make(error)) {
            scratch_.emplace(std::move(*made));
        } else {
            Log().Error("{}", error);
            return 2;
        }
        wanted = scratch_->Path();
    }
    auto dir = PrepareDataDir(wanted);
    if (!dir.dir) {
        Log().Error("{}", dir.error);
        return 2;
    }
    dataDir_ = *dir.dir;
    // One copy of the game per data folder, taken before anything in it is touched.
    DataDirLock::Result locked = DataDirLock::Acquire(dataDir_);
    if (locked.inUse) {
        Log().Error("{}", locked.error);
        if (!options_.headless) {
            // A copy started from a desktop icon has no terminal to show the line.
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Cubeway", locked.error.c_str(),
                                     nullptr);
        }
        return 2;
    }
    if (!locked.lock) {
        Log().Warning("{}; going on without a lock on the data folder", locked.error);
    }
    dataDirLock_ = std::move(locked.lock);
    SetLogFile(dataDir_ / "game.log");
    return std::nullopt;
}

std::optional<int> Application::LoadAssets(const GameDefinition& game) {
    auto root = FindAssetRoot(options_.assetsDir, ExecutableDir(), CUBEWAY_INSTALLED_ASSETS,
                              CUBEWAY_SOURCE_DIR);
    if (!root) {
        Log().Error("{}", root.error);
        return 2;
    }
    Log().Info("assets from {}", Printable(root.value->string()));
    resources_ = std::make_unique<Resources>(*root.value);

    if (auto error = RegisterArt(game)) {
        Log().Error("{}", *error);
        return 2;
    }

    // Authored data is checked before the store is opened: bad data never touches a save.
    if (game.loadData) {
        if (auto error = game.loadData(*resources_)) {
            Log().Error("{}", *error);
            return 2;
        }
    }
    return std::nullopt;
}

std::optional<int> Application::LoadAssetsBesideVideo(const GameDefinition& game) {
    if (options_.headless) {
        return LoadAssets(game);
    }
    if (options_.offscreen && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        // Drawn for a file, not for a person: no display is needed. Set before the worker
        // starts, as the environment may not change while another thread reads it.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    // The log is not shared between threads: while the worker loads (and logs), this
    // thread only starts SDL's video and loads the GL driver, which log nothing.
    auto loading = std::async(std::launch::async, [this, &game] {
        std::optional<int> failed = LoadAssets(game);
        if (!failed) {
            // The default renderer's fonts are read and rasterised from here on, beside the
            // driver loading too.
            preparedRenderer_ = DefaultRendererFactory(art_, &startup_)();
            preparedRenderer_->Prepare();
            if (game.prepareDrawn) {
                // This thread's result is waited for before the window opens; the game's
                // pictures go on being prepared until the renderer is ready.
                drawnPreparation_ =
                    std::async(std::launch::async,
                               [prepare = game.prepareDrawn,
                                stop = drawnPreparationStop_.get_token()] { prepare(stop); });
            }
        }
        return failed;
    });
    videoStart_ = VideoStart::Begin();
    startup_.Reached("GL driver loaded");
    return loading.get();
}

void Application::FinishDrawnPreparation() {
    drawnPreparationStop_.request_stop();
    if (drawnPreparation_.valid()) {
        drawnPreparation_.get();
    }
}

void Application::CreateServices(const GameDefinition& game) {
    store_ = std::make_unique<Store>(Store::FileIn(dataDir_), game.saveBehind);
    startup_.Reached("store opened");
    haptics_ = std::make_unique<Haptics>();
    analytics_ = std::make_unique<Analytics>(
        std::make_unique<JsonLinesSink>(dataDir_ / JsonLinesSink::kFileName));
    analytics_->SetEnabled(options_.analytics);

    input_ = std::make_unique<Input>();
    audio_ = std::make_unique<Audio>(OpenAudioBackend(options_.headless || options_.offscreen));
    startup_.Reached("audio opened");

    world_ = std::make_unique<World>(*random_);
    Services services;
    services.application = this;
    services.store = store_.get();
    services.haptics = haptics_.get();
    services.analytics = analytics_.get();
    services.resources = resources_.get();
    services.input = input_.get();
    services.audio = audio_.get();
    // Without registrations of its own a game's nodes are not checked against them.
    services.art = game.registerArt ? art_.get() : nullptr;
    world_->SetServices(services);

    World* world = world_.get();
    analytics_->SetTimeSource([world] { return world->GetTime().GameTime(); });
    haptics_->SetClock([world] {
        return HapticStamp{world->GetTime().FrameCount(), world->GetTime().GameTime()};
    });
    // Sounds run at real speed whatever the time scale, like the device's own clock.
    audio_->SetClock([world] { return world->GetTime().UnscaledNowTicks(); });
}

std::optional<int> Application::Initialize(const GameDefinition& game) {
    startup_.Reached("main");
    if (auto failed = OpenDataDir()) {
        return failed;
    }
    startup_.Reached("data folder");
    // The script is parsed before anything starts, so a syntax error stops start-up.
    std::optional<Script> script;
    if (options_.script) {
        Loaded<Script> loaded = LoadScript(*options_.script);
        if (!loaded) {
            Log().Error("{}", loaded.error);
            return 2;
        }
        script = std::move(loaded.value);
    }

    const std::uint64_t seed = options_.seed ? *options_.seed : SeedFromClock();
    seed_ = seed;
    random_ = std::make_unique<Random>(seed);
    Log().Info("cubeway {} starting; random seed {} (repeat with --seed {})", kVersion, seed, seed);

    if (auto failed = LoadAssetsBesideVideo(game)) {
        return failed;
    }
    startup_.Reached("assets loaded");
    CreateServices(game);

    if (script) {
        // A windowed run sets the player's screenshot writer while its window is open.
        auto player = std::make_shared<ScriptPlayer>(
            std::move(*script), *world_, [this](int exitCode) { RequestQuit(exitCode); },
            options_.headless && options_.fast);
        input_->SetFeeder([player](InputSource& source) { player->Feed(source); });
        scriptPlayer_ = player;
    }

    if (game.setup) {
        game.setup(*this);
    }
    if (!world_->LoadSceneAsync(game.firstScene)) {
        return 2;
    }
    startup_.Reached("scenes set up");
    return std::nullopt;
}

void Application::RequestQuit(int exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
}

int Application::AddResumeListener(std::function<void()> listener) {
    resumeListeners_.emplace_back(++nextResumeListener_, std::move(listener));
    return nextResumeListener_;
}

void Application::RemoveResumeListener(int id) {
    std::erase_if(resumeListeners_, [id](const auto& entry) { return entry.first == id; });
}

void Application::NotifyResumed() {
    // A copy: a listener may remove itself.
    const auto listeners = resumeListeners_;
    for (const auto& [id, listener] : listeners) {
        listener();
    }
}

void Application::AddQuitHook(std::function<void()> hook) {
    quitHooks_.push_back(std::move(hook));
}

void Application::StepFrame() {
    input_->BeginFrame();
    world_->Frame(world_->GetTime().TargetFrameTicks());
}

int Application::Run() {
    if (!options_.headless) {
        RendererFactory factory = rendererFactory_;
        if (!factory) {
            factory = [this] {
                return preparedRenderer_ ? std::move(preparedRenderer_)
                                         : DefaultRendererFactory(art_, &startup_)();
            };
        }
        const auto failed = RunWindowed(*this, scriptPlayer_.get(), factory);
        if (failed) {
            Log().Error("{} (run with --headless to play without a window)", *failed);
            RequestQuit(1);
        }
        Shutdown();
        // After the window has gone: the window held the video and the driver too.
        videoStart_.reset();
        return exitCode_;
    }
    using Clock = std::chrono::steady_clock;
    const std::int64_t limit = options_.frames.value_or(-1);
    auto deadline = Clock::now();
    std::int64_t frames = 0;
    while (!quitRequested_ && (limit < 0 || frames < limit)) {
        // Headless frames all last exactly one frame at the target rate; at real speed
        // the loop sleeps to the next deadline, which advances by whole frames so the
        // pace never drifts.
        const Ticks frame = world_->GetTime().TargetFrameTicks();
        input_->BeginFrame();
        world_->Frame(frame);
        ++frames;
        if (!options_.fast) {
            deadline += std::chrono::microseconds(frame * 1'000'000 / kTicksPerSecond);
            const auto now = Clock::now();
            if (deadline > now) {
                std::this_thread::sleep_until(deadline);
            } else if (now - deadline > std::chrono::milliseconds(250)) {
                deadline = now; // far behind (a debugger stop): don't rush to catch up
            }
        }
    }
    Shutdown();
    return exitCode_;
}

void Application::Shutdown() {
    if (shutDown_ || !world_) {
        return;
    }
    shutDown_ = true;
    world_->Quit();
    for (auto& hook : quitHooks_) {
        hook();
    }
    if (store_) {
        store_->Save();
    }
}

int RunApplication(const std::vector<std::string>& args, const GameDefinition& game) {
    ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.options) {
        // A message may repeat a value as typed; escaped, it cannot drive the terminal.
        (parsed.exitCode == 0 ? std::cout : std::cerr) << PrintableLines(parsed.output);
        return parsed.exitCode;
    }
    Application app(*parsed.options);
    if (auto code = app.Initialize(game)) {
        return *code;
    }
    return app.Run();
}

} // namespace cw
