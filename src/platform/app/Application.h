#pragma once

// The application: owns the services (random generator, data directory, store, log
// file, haptics, analytics, resources) and the World, and runs the main loop on a
// backend: headless (--headless), or the game's window (platform/window/WindowedLoop.h).
//
// Start-up order: command line, data directory, log file, the game's art (meshes, poses
// and particle looks registered and checked), the game's authored data (checked before
// the store is opened, so bad data never touches a save), the store, the world and the
// game's scenes, then the first scene is loaded. A windowed run reads the art and the
// data on a worker thread while the main thread starts SDL's video and loads the GL
// driver; its window opens in Run, so bad data stops the game before any window shows.
// The game's own pictures are painted on another worker from the data check until the
// window's renderer is ready (GameDefinition::prepareDrawn).
//
// Every frame the input takes the events its source received since the previous frame
// (Input::BeginFrame) right before World::Frame, so the whole frame sees one fixed input
// state.
#include "platform/app/CommandLine.h"
#include "platform/render/FrameRenderer.h"
#include "platform/runtime/Time.h"
#include "platform/services/StartupTimeline.h"
#include "platform/store/DataDir.h"
#include "platform/store/Store.h"
#include "platform/window/DebugLines.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace cw {

class Analytics;
class Application;
struct ArtRegistry;
class Audio;
class DataDirLock;
class Haptics;
class Input;
class Random;
class Resources;
class ScriptPlayer;
class VideoStart;
class World;

// Makes the renderer that draws the world into the window (called once the window's GL
// context is current).
using RendererFactory = std::function<std::unique_ptr<FrameRenderer>()>;

// A drawn frame read back: width x height RGB pixels, rows bottom-first.
struct FramePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
using FrameCaptured = std::function<void(const FramePicture&)>;

// Where the game is running.
enum class RunningPlatform { Desktop, IOS, Android };

// What the game gives the application.
struct GameDefinition {
    // Reads and checks the authored data, before the store is opened. Returns an error
    // message (naming the file, record and field) to stop start-up with exit status 2.
    std::function<std::optional<std::string>(Resources&)> loadData;
    // Prepares what only a drawn run shows (pictures the game paints with its own code),
    // on a worker thread from the data check on, while the GL driver loads and the
    // window's renderer starts; a headless run never calls it. Stop is requested when the
    // renderer is ready, and the first frame waits for it to return, so it should return
    // soon after: whatever it leaves undone is done on first use instead.
    std::function<void(const std::stop_token& stop)> prepareDrawn;
    // Registers the game's meshes, poses and particle looks, before anything else starts
    // (see platform/render/ArtRegistry.h). A problem with them stops start-up with exit
    // status 2; so does a node asking for art nobody registered, when it asks.
    std::function<void(ArtRegistry&)> registerArt;
    // Registers the scenes (and anything else the game adds) once the world exists.
    std::function<void(Application&)> setup;
    // The game's rule of progress: a save behind its backup is replaced by the backup.
    Store::ProgressBehind saveBehind;
    // Build index of the scene loaded first.
    int firstScene = 0;
};

class Application {
public:
    explicit Application(AppOptions options);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // Sets everything up (see the start-up order). Returns an exit status when start-up
    // must stop (2 with the message logged), or nothing when the game can run.
    std::optional<int> Initialize(const GameDefinition& game);
    // Runs the main loop until a quit is requested or the frame limit is reached; then
    // calls the quit hooks and flushes the store. Returns the exit status.
    int Run();

    // Asks the loop to stop after the current frame.
    void RequestQuit(int exitCode = 0);
    bool QuitRequested() const { return quitRequested_; }
    // Called once when the application quits, after the components' quit hooks.
    void AddQuitHook(std::function<void()> hook);

    // The renderer of windowed runs; set before Run (default: DefaultRendererFactory(),
    // drawing the game's registered art).
    void SetRendererFactory(RendererFactory factory) { rendererFactory_ = std::move(factory); }

    // Stops the game's preparing of drawn pictures (GameDefinition::prepareDrawn) and waits
    // for it; the window calls it once its renderer is ready, before the first frame.
    void FinishDrawnPreparation();

    // Advances exactly one frame, input first (tests and tools drive the loop themselves).
    void StepFrame();

    const AppOptions& Options() const { return options_; }
    // The seed of the game's random generator (given or drawn from the clock).
    std::uint64_t Seed() const { return seed_; }
    World& GetWorld() { return *world_; }
    Random& GetRandom() { return *random_; }
    Store& GetStore() { return *store_; }
    Haptics& GetHaptics() { return *haptics_; }
    Analytics& GetAnalytics() { return *analytics_; }
    Resources& GetResources() { return *resources_; }
    // The game's registered meshes, poses and particle looks.
    const std::shared_ptr<const ArtRegistry>& GetArt() const { return art_; }
    // Sound effects and music (headless without a sound card or with --headless).
    Audio& GetAudio() { return *audio_; }
    // The input; backends and scripted players inject events into its Source().
    Input& GetInput() { return *input_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    // The game's lines on the desktop debug overlay (asked for only while it is shown).
    DebugLines& GetDebugLines() { return debugLines_; }

    // A picture of the next frame the window draws, handed to done: width x height RGB
    // pixels, rows bottom-first as GL reads them. Windowed runs only (a headless run draws
    // nothing and never calls back); a later request replaces a pending one.
    void CaptureNextFrame(FrameCaptured done) { frameCapture_ = std::move(done); }
    // The pending request, taken (and so cleared) by the window loop after it draws.
    FrameCaptured TakeFrameCapture() { return std::exchange(frameCapture_, nullptr); }
    // Listeners of the return from a pause the system imposed (the window minimised,
    // covered or out of focus, the app sent to the background): called once the loop runs
    // again, so that the game can hold the run until the player is back. Add returns an id
    // for Remove.
    int AddResumeListener(std::function<void()> listener);
    void RemoveResumeListener(int id);
    // Called by the window loop when it resumes after such a pause.
    void NotifyResumed();

    // The steps of start-up reached so far, with their times (the frame benchmark prints
    // them).
    StartupTimeline& GetStartupTimeline() { return startup_; }

    // Milliseconds of wall-clock time since the application was made (the loop's clock,
    // for timing reports; game logic uses game time).
    double WallMilliseconds() const;

    // The version string of this build.
    static std::string Version();
    // The platform this build runs on.
    static RunningPlatform Platform();

private:
    // Builds the registry of the game's art; the error text when it is not sound.
    std::optional<std::string> RegisterArt(const GameDefinition& game);
    // Steps of Initialize, in its order; the first two give an exit status on failure.
    // Prepares and locks the data folder and opens the log file in it.
    std::optional<int> OpenDataDir();
    // Finds the asset folder and loads the game's authored data (before any save opens).
    std::optional<int> LoadAssets(const GameDefinition& game);
    // LoadAssets; for a windowed run on a worker thread while this one starts SDL's video
    // and loads the GL driver (the window opens later, after the data has been checked).
    std::optional<int> LoadAssetsBesideVideo(const GameDefinition& game);
    // Opens the store and makes the services, the world and their clocks.
    void CreateServices(const GameDefinition& game);
    void Shutdown();

    AppOptions options_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::filesystem::path dataDir_;
    // The throwaway data folder of a scratch run; declared before everything kept in it,
    // so that it is removed last.
    std::optional<ScratchDataDir> scratch_;
    std::uint64_t seed_ = 0;
    // Held for the life of the application; released after the store is closed.
    std::unique_ptr<DataDirLock> dataDirLock_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Resources> resources_;
    std::shared_ptr<const ArtRegistry> art_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<World> world_;
    // SDL's video and the GL driver, started while the assets load (windowed runs); the
    // window holds its own share of both.
    std::unique_ptr<VideoStart> videoStart_;
    // The default renderer, made and prepared (fonts read) while the GL driver loads;
    // taken by the window unless another renderer factory is set.
    std::unique_ptr<FrameRenderer> preparedRenderer_;
    // The game's preparing of drawn pictures, on its own thread from the data check until
    // FinishDrawnPreparation (or the application's end) stops it.
    std::stop_source drawnPreparationStop_;
    std::future<void> drawnPreparation_;
    std::shared_ptr<ScriptPlayer> scriptPlayer_;
    FrameCaptured frameCapture_;
    std::vector<std::pair<int, std::function<void()>>> resumeListeners_;
    int nextResumeListener_ = 0;
    RendererFactory rendererFactory_;
    std::vector<std::function<void()>> quitHooks_;
    DebugLines debugLines_;
    StartupTimeline startup_;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    int exitCode_ = 0;
};

// Parses the command line, starts the game and runs it; returns the process exit status.
int RunApplication(const std::vector<std::string>& args, const GameDefinition& game);

} // namespace cw
