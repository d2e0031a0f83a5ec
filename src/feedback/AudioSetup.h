#pragma once

// The game scene's audio: the audio manager's node with its pool of sources and the
// music player.
namespace cw {
class Scene;
} // namespace cw

namespace cubeway::feedback {

// Number of audio sources in the audio manager's pool.
inline constexpr int kAudioSourceCount = 3;

// Adds to scene a node "AudioManager" with kAudioSourceCount audio sources and the
// AudioManager holding the six effects, and a node "MusicPlayer" with the music loop.
// The screens must be built before it, so that they count a stacked cube before the
// audio manager reads the count.
void BuildAudio(cw::Scene& scene);

} // namespace cubeway::feedback
