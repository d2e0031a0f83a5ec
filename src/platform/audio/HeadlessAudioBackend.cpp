/*
 * Works out playback from game time instead of running anything: Play records the call time, delay
 * and length, and IsPlaying compares them with the time it is given. A clip that runs out changes
 * no state; sounding stays set until Stop, ReleaseVoice or another Play. A voice id is an index
 * into voices_, which never shrinks.
 */
#include "platform/audio/HeadlessAudioBackend.h"

namespace cw {

VoiceId HeadlessAudioBackend::CreateVoice() {
    // Released slots are reused first, so an id must not be used after its release: it may already
    // belong to another caller.
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].inUse) {
            voices_[i] = Voice{};
            voices_[i].inUse = true;
            return static_cast<VoiceId>(i);
        }
    }
    voices_.push_back(Voice{});
    voices_.back().inUse = true;
    return static_cast<VoiceId>(voices_.size() - 1);
}

void HeadlessAudioBackend::ReleaseVoice(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        *v = Voice{};
    }
}

void HeadlessAudioBackend::Play(VoiceId voice, std::shared_ptr<const AudioClip> clip,
                                std::uint64_t delaySamples, bool loop, Ticks now) {
    Voice* v = Find(voice);
    if (v == nullptr) {
        return;
    }
    // A null or empty clip still cuts off the previous sound, but never counts as playing.
    v->sounding = clip != nullptr && clip->SampleCount() > 0;
    v->loop = loop;
    v->calledAt = now;
    v->delay = loop ? 0 : delaySamples;
    v->length = clip ? clip->SampleCount() : 0;
}

void HeadlessAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        v->sounding = false;
    }
}

void HeadlessAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice)) {
        v->volume = volume;
    }
}

float HeadlessAudioBackend::Volume(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->volume : 0.0f;
}

bool HeadlessAudioBackend::IsPlaying(VoiceId voice, Ticks now) const {
    const Voice* v = Find(voice);
    // The time check also keeps the unsigned cast below from wrapping on a negative difference.
    if (v == nullptr || !v->sounding || now < v->calledAt) {
        return false;
    }
    // Compared in units of 1 / (ticks per second x sample rate) so that sample counts and
    // ticks meet exactly: start = call + delay, end = start + length. The audio service
    // bounds the delay, which keeps these products far inside 64 bits.
    const auto elapsed = static_cast<std::uint64_t>(now - v->calledAt) * kAudioSampleRate;
    const auto perSample = static_cast<std::uint64_t>(kTicksPerSecond);
    // With a delay of 44,100 and a length of 22,050 samples, the voice plays from exactly 1 s
    // after the call up to, but not including, 1.5 s.
    if (elapsed < v->delay * perSample) {
        return false;
    }
    return v->loop || elapsed < (v->delay + v->length) * perSample;
}

HeadlessAudioBackend::Voice* HeadlessAudioBackend::Find(VoiceId voice) {
    const auto i = static_cast<std::size_t>(voice);
    // The pointer is valid only until CreateVoice next grows the vector.
    return voice >= 0 && i < voices_.size() && voices_[i].inUse ? &voices_[i] : nullptr;
}

const HeadlessAudioBackend::Voice* HeadlessAudioBackend::Find(VoiceId voice) const {
    const auto i = static_cast<std::size_t>(voice);
    return voice >= 0 && i < voices_.size() && voices_[i].inUse ? &voices_[i] : nullptr;
}

} // namespace cw
