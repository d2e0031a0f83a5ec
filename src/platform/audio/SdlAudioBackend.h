#pragma once

// The sound card through SDL2_mixer: one mixer channel per voice, allocated as voices
// are created. Only one can be open at a time (the mixer is one per process).
#include "platform/audio/AudioBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace cw {

class SdlAudioBackend final : public AudioBackend {
public:
    // Starts SDL's audio subsystem and opens the default device at 44,100 Hz, 16-bit,
    // stereo. Returns nullptr and sets error when that fails.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
    // Halts every channel, closes the device and stops the audio subsystem.
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // The AudioBackend operations, as described there.
    std::string_view Name() const override { return "sdl_mixer"; }
    VoiceId CreateVoice() override;
    void ReleaseVoice(VoiceId voice) override;
    void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, std::uint64_t delaySamples,
              bool loop, Ticks now) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice, Ticks now) const override;
    // Pauses / resumes every mixer channel and the mixer's music.
    void Pause() override;
    void Resume() override;

    // Mixer channels allocated so far.
    int ChannelCount() const;

private:
    SdlAudioBackend() = default;
    // One channel with the sound it plays, kept out of this header.
    struct Voice;
    Voice* Find(VoiceId voice) const;

    std::vector<std::unique_ptr<Voice>> voices_;
};

} // namespace cw
