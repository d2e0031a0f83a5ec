#pragma once

// The application's services as the game reaches them from any component through
// World::GetServices(). The application owns them; an entry is empty when a run has no
// such service (tests build only what they use).
namespace cw {

class Application;
struct ArtRegistry;
class Analytics;
class Audio;
class Haptics;
class Input;
class Resources;
class Store;

struct Services {
    Application* application = nullptr;
    Store* store = nullptr;
    Haptics* haptics = nullptr;
    Analytics* analytics = nullptr;
    Resources* resources = nullptr;
    // This frame's touches, mouse, keys and screen size.
    Input* input = nullptr;
    // Sound effects and music.
    Audio* audio = nullptr;
    // The game's meshes, poses and particle looks (platform/render/ArtRegistry.h).
    const ArtRegistry* art = nullptr;
};

} // namespace cw
