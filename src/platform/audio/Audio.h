#pragma once

// The audio service: the voices that audio sources play on, and the background music,
// in front of a backend (the sound card, or headless timekeeping). Game time reaches the
// headless backend through the clock the application sets.
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/runtime/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace cw {

class Audio {
public:
    // The longest delay a voice accepts (60 s of samples); longer ones are cut to it.
    static constexpr std::uint64_t kMaxDelaySamples = 60ull * kAudioSampleRate;

    // Plays through backend (owned); without one, through a headless backend.
    explicit Audio(std::unique_ptr<AudioBackend> backend = nullptr);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Where the game time of calls comes from (unset: always 0).
    void SetClock(std::function<Ticks()> clock) { clock_ = std::move(clock); }
    // The game time now, from the clock.
    Ticks Now() const { return clock_ ? clock_() : 0; }
    // The backend sounds go to.
    AudioBackend& Backend() const { return *backend_; }

    // ---- voices (one per audio source) --------------------------------------------------
    // A new voice at volume 1.
    VoiceId CreateVoice();
    // Stops the voice and frees it.
    void ReleaseVoice(VoiceId voice);
    // Starts clip on voice now, or delaySamples later (bounded by kMaxDelaySamples).
    void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, std::uint64_t delaySamples = 0);
    // Silences the voice.
    void Stop(VoiceId voice);
    // Volume 0..1, applied at once.
    void SetVolume(VoiceId voice, float volume);
    // True while the voice's clip sounds (not during its delay).
    bool IsPlaying(VoiceId voice) const;

    // ---- music ----------------------------------------------------------------------------
    // Plays clip looped until StopMusic, replacing any music playing.
    void PlayMusic(std::shared_ptr<const AudioClip> clip);
    // Stops the music.
    void StopMusic();
    // True while music plays.
    bool IsMusicPlaying() const;
    // The music clip last started (nullptr before any).
    const std::shared_ptr<const AudioClip>& Music() const { return music_; }

    // ---- background -----------------------------------------------------------------------
    // Holds every sound and the music where they are, until Resume.
    void Pause();
    // Lets held sounds and music go on.
    void Resume();
    // True between Pause and Resume.
    bool IsPaused() const { return paused_; }

private:
    std::unique_ptr<AudioBackend> backend_;
    std::function<Ticks()> clock_;
    VoiceId musicVoice_ = -1;
    std::shared_ptr<const AudioClip> music_;
    bool paused_ = false;
};

// The backend for a run: headless when asked for, else the sound card through
// SDL2_mixer, falling back to headless (with a warning naming the reason) when the
// device cannot be opened.
std::unique_ptr<AudioBackend> OpenAudioBackend(bool headless);

} // namespace cw
