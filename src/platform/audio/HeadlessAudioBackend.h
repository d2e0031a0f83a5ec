#pragma once

// The backend of runs without a sound card: nothing is heard, but every voice keeps its
// playing state from its clip's length in game time, so code that asks whether a sound
// is still playing behaves as it does with a device (also in a --fast run).
#include "platform/audio/AudioBackend.h"

#include <vector>

namespace cw {

class HeadlessAudioBackend final : public AudioBackend {
public:
    // The AudioBackend operations, as described there.
    std::string_view Name() const override { return "headless"; }
    VoiceId CreateVoice() override;
    void ReleaseVoice(VoiceId voice) override;
    void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, std::uint64_t delaySamples,
              bool loop, Ticks now) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice, Ticks now) const override;

    // The volume last set on a voice (there is nothing to hear it on).
    float Volume(VoiceId voice) const;

private:
    struct Voice {
        bool inUse = false;
        bool sounding = false;
        bool loop = false;
        float volume = 1.0f;
        Ticks calledAt = 0;
        std::uint64_t delay = 0;
        std::uint64_t length = 0;
    };
    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;

    std::vector<Voice> voices_;
};

} // namespace cw
