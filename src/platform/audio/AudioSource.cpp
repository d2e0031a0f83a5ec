/*
 * Ties a component's clip and volume to one voice of an audio service. Service() finds the service
 * and takes the voice on demand, so Play works even before OnCreate has run. The other methods act
 * only if a voice is held, and OnDestroy or else the destructor gives it back.
 */
#include "platform/audio/AudioSource.h"

#include "platform/runtime/World.h"
#include "platform/services/Log.h"

#include <algorithm>

namespace cw {

AudioSource::~AudioSource() {
    // A source destroyed without its hooks (its node never joined a live world) still
    // gives its voice back.
    if (audio_ != nullptr && voice_ >= 0) {
        audio_->ReleaseVoice(voice_);
    }
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (audio_ != nullptr && voice_ >= 0) {
        audio_->SetVolume(voice_, volume_);
    }
}

void AudioSource::Play() {
    PlayDelayed(0);
}

void AudioSource::PlayDelayed(std::uint64_t samples) {
    // Returns before touching the voice, so a sound already playing goes on.
    if (!clip_) {
        return;
    }
    if (Audio* audio = Service()) {
        audio->Play(voice_, clip_, samples);
    }
}

void AudioSource::Stop() {
    if (audio_ != nullptr && voice_ >= 0) {
        audio_->Stop(voice_);
    }
}

bool AudioSource::IsPlaying() const {
    return audio_ != nullptr && voice_ >= 0 && audio_->IsPlaying(voice_);
}

void AudioSource::OnCreate() {
    Service();
}

void AudioSource::OnDeactivate() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (audio_ != nullptr && voice_ >= 0) {
        audio_->ReleaseVoice(voice_);
    }
    // Clearing both keeps the destructor from releasing the voice twice and makes a later
    // Service() call start afresh.
    voice_ = -1;
    audio_ = nullptr;
}

Audio* AudioSource::Service() {
    if (audio_ == nullptr) {
        World& world = GetWorld();
        audio_ = world.GetServices().audio;
        if (audio_ == nullptr) {
            GetLogger("audio").Warning(
                "AudioSource on \"{}\": the world has no audio service; the source keeps "
                "time on the game clock but makes no sound",
                GetNode().Name());
            ownAudio_ = std::make_unique<Audio>();
            // The clock holds a reference to the world, so the world must outlive any timed call
            // on ownAudio_.
            ownAudio_->SetClock([&world] { return world.GetTime().UnscaledNowTicks(); });
            audio_ = ownAudio_.get();
        }
    }
    if (voice_ < 0) {
        voice_ = audio_->CreateVoice();
        // A new voice starts at volume 1, so a volume set before the voice existed is applied
        // here.
        audio_->SetVolume(voice_, volume_);
    }
    return audio_;
}

} // namespace cw
