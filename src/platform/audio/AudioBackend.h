#pragma once

// What plays sounds behind the audio service: a set of voices (one mixer channel each),
// each playing one clip at a time. Two backends exist: the SDL2_mixer device
// (SdlAudioBackend) and a headless one that only keeps time (HeadlessAudioBackend).
#include "platform/audio/AudioClip.h"
#include "platform/runtime/Time.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace cw {

// A voice of a backend; negative means none.
using VoiceId = std::int32_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Short name for the log ("sdl_mixer", "headless").
    virtual std::string_view Name() const = 0;

    // A new silent voice at volume 1.
    virtual VoiceId CreateVoice() = 0;
    // Stops the voice and lets the backend reuse it.
    virtual void ReleaseVoice(VoiceId voice) = 0;

    // Starts clip on voice delaySamples samples from now, cutting off what the voice
    // played; a looping clip starts at once and repeats until stopped. now is the game
    // time of the call.
    virtual void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip,
                      std::uint64_t delaySamples, bool loop, Ticks now) = 0;
    // Silences the voice at once.
    virtual void Stop(VoiceId voice) = 0;
    // Volume 0..1, applied at once (also to a sound playing).
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // True from the (delayed) start of the voice's clip until its end or a stop.
    virtual bool IsPlaying(VoiceId voice, Ticks now) const = 0;

    // Holds every voice and the music where they are (the game went to the background),
    // and lets them go on. The headless backend keeps game time, which stops anyway.
    virtual void Pause() {}
    virtual void Resume() {}
};

} // namespace cw
