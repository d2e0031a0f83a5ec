#pragma once

// A component that plays one clip at a time on a voice of the audio service (one mixer
// channel per source, taken when the source is created). Without an audio service among
// the world's services it keeps headless time on the world's clock, so whether it is
// playing still follows the clip's length.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/runtime/Component.h"

#include <cstdint>
#include <memory>

namespace cw {

class AudioSource final : public Component {
public:
    // A silent source at volume 1 with no clip.
    AudioSource() = default;
    // Gives the voice back if OnDestroy did not.
    ~AudioSource() override;

    // The clip the next Play starts (a sound already playing keeps going).
    void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // Volume 0..1 (clamped), applied at once, also to a sound playing.
    void SetVolume(float volume);
    float Volume() const { return volume_; }

    // Starts the clip now, cutting off what was playing. Without a clip nothing plays.
    void Play();
    // Starts the clip after delay samples (44,100 per second).
    void PlayDelayed(std::uint64_t samples);
    // Silences the source.
    void Stop();
    // True from the clip's (delayed) start until its end or a Stop.
    bool IsPlaying() const;
    // The voice of the audio service this source plays on (negative before creation).
    VoiceId Voice() const { return voice_; }

    // Takes a voice.
    void OnCreate() override;
    // Stops the sound: an inactive source is silent.
    void OnDeactivate() override;
    // Frees the voice.
    void OnDestroy() override;

private:
    // The service the voice lives on, taking a voice on first use.
    Audio* Service();

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    Audio* audio_ = nullptr;
    VoiceId voice_ = -1;
    // The headless stand-in used when the world has no audio service.
    std::unique_ptr<Audio> ownAudio_;
};

} // namespace cw
