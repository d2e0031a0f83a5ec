#pragma once

// The game's sounds, synthesized at start-up in memory: the six effects of the audio
// manager and the background music loop.
#include <memory>
#include <vector>

namespace cw {
class AudioClip;
} // namespace cw

namespace cubeway::feedback {

struct GameSounds {
    // One clip per AudioManager::Clips value, at the position of that value.
    std::vector<std::shared_ptr<const cw::AudioClip>> effects;
    // A seamless loop of about 14 s.
    std::shared_ptr<const cw::AudioClip> music;
};

// Synthesizes every clip afresh.
GameSounds MakeGameSounds();
// The clips made on first use and kept for the run (every load of the game scene
// shares them).
const GameSounds& SharedGameSounds();

} // namespace cubeway::feedback
