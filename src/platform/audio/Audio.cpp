/*
 * Passes voice calls on to one backend, adding the current game time to Play and IsPlaying; the
 * headless backend measures by it and the SDL one ignores it. Music is an ordinary backend voice
 * played looped, so it needs no backend calls of its own. While no clock is set the time stays 0,
 * and a headless sound without delay does not reach its end.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/services/Log.h"

#include <string>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("audio");
}

} // namespace

// A null backend is replaced here, so the other methods use backend_ without checking it.
Audio::Audio(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>()) {}

Audio::~Audio() {
    if (musicVoice_ >= 0) {
        backend_->ReleaseVoice(musicVoice_);
    }
}

VoiceId Audio::CreateVoice() {
    return backend_->CreateVoice();
}

void Audio::ReleaseVoice(VoiceId voice) {
    backend_->ReleaseVoice(voice);
}

void Audio::Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, std::uint64_t delaySamples) {
    // The limit is 60 x 44,100 = 2,646,000 samples. It also bounds the silence the SDL backend
    // allocates and the products the headless one computes.
    if (delaySamples > kMaxDelaySamples) {
        Log().Warning("Audio: a delay of {} samples for clip \"{}\" is cut to {} ({} s)",
                      delaySamples, clip ? clip->Name() : std::string(), kMaxDelaySamples,
                      kMaxDelaySamples / kAudioSampleRate);
        delaySamples = kMaxDelaySamples;
    }
    backend_->Play(voice, std::move(clip), delaySamples, false, Now());
}

void Audio::Stop(VoiceId voice) {
    backend_->Stop(voice);
}

void Audio::SetVolume(VoiceId voice, float volume) {
    backend_->SetVolume(voice, volume);
}

bool Audio::IsPlaying(VoiceId voice) const {
    return backend_->IsPlaying(voice, Now());
}

void Audio::PlayMusic(std::shared_ptr<const AudioClip> clip) {
    // The voice is taken on first use and kept through StopMusic, so later music reuses it.
    if (musicVoice_ < 0) {
        musicVoice_ = backend_->CreateVoice();
    }
    // Copied before the next statement moves clip away.
    music_ = clip;
    backend_->Play(musicVoice_, std::move(clip), 0, true, Now());
}

void Audio::StopMusic() {
    if (musicVoice_ >= 0) {
        backend_->Stop(musicVoice_);
    }
}

bool Audio::IsMusicPlaying() const {
    return musicVoice_ >= 0 && backend_->IsPlaying(musicVoice_, Now());
}

void Audio::Pause() {
    if (!paused_) {
        paused_ = true;
        backend_->Pause();
    }
}

void Audio::Resume() {
    if (paused_) {
        paused_ = false;
        backend_->Resume();
    }
}

std::unique_ptr<AudioBackend> OpenAudioBackend(bool headless) {
    if (!headless) {
        std::string error;
        if (auto device = SdlAudioBackend::Open(error)) {
            Log().Info("Audio: sound card open through SDL2_mixer ({} Hz)", kAudioSampleRate);
            return device;
        }
        Log().Warning("Audio: the sound card could not be opened ({}); running without sound",
                      error);
    }
    return std::make_unique<HeadlessAudioBackend>();
}

} // namespace cw
