#include "platform/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace cw {
namespace {

// Interleaved left and right: every clip sample is written to both.
constexpr int kDeviceChannels = 2;
constexpr std::uint64_t kBytesPerFrame = kDeviceChannels * sizeof(Sint16);
// Frames per device buffer: about 23 ms of latency.
constexpr int kBufferFrames = 1024;

bool deviceOpen = false;
// SDL's audio subsystem was left initialised by a failed open (see Open).
bool keptAfterFailure = false;

} // namespace

struct SdlAudioBackend::Voice {
    int channel = 0;
    bool inUse = false;
    // What the channel plays: leading silence for the delay, then the clip.
    std::vector<Sint16> pcm;
    Mix_Chunk chunk{};
    std::uint64_t delayBytes = 0;
    // Bytes of the chunk the mixer has consumed, counted on the audio thread.
    std::atomic<std::uint64_t> mixedBytes{0};
};

namespace {

// A channel effect that changes nothing and counts how far the mixer has got into the
// chunk, so IsPlaying can tell the leading silence from the clip on the audio clock.
void CountMixed(int /*channel*/, void* /*stream*/, int length, void* counter) {
    static_cast<std::atomic<std::uint64_t>*>(counter)->fetch_add(static_cast<std::uint64_t>(length),
                                                                 std::memory_order_relaxed);
}

} // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
    if (deviceOpen) {
        error = "the audio device is already open";
        return nullptr;
    }
    if (!keptAfterFailure && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // No format changes allowed: SDL converts to whatever the hardware wants, so our
    // buffers are always 44,100 Hz 16-bit stereo and a sample count is an exact time.
    if (Mix_OpenAudioDevice(static_cast<int>(kAudioSampleRate), AUDIO_S16SYS, kDeviceChannels,
                            kBufferFrames, nullptr, 0) != 0) {
        error = Mix_GetError();
        // SDL's audio stays initialised until SDL_Quit: shutting it down here would wait
        // for the ALSA device watcher's next wake-up (a tenth of a second) on a machine
        // without a sound card, in the middle of start-up. The flag keeps a retry from
        // taking a second reference.
        keptAfterFailure = true;
        return nullptr;
    }
    deviceOpen = true;
    keptAfterFailure = false; // the open device now holds that initialisation
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::~SdlAudioBackend() {
    // The voices' buffers go after the device is closed, so the audio thread never reads
    // freed memory.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

int SdlAudioBackend::ChannelCount() const {
    return Mix_AllocateChannels(-1);
}

VoiceId SdlAudioBackend::CreateVoice() {
    for (auto& voice : voices_) {
        if (!voice->inUse) {
            voice->inUse = true;
            Mix_Volume(voice->channel, MIX_MAX_VOLUME);
            return static_cast<VoiceId>(voice->channel);
        }
    }
    const int channel = static_cast<int>(voices_.size());
    if (channel >= Mix_AllocateChannels(-1)) {
        Mix_AllocateChannels(channel + 1);
    }
    auto voice = std::make_unique<Voice>();
    voice->channel = channel;
    voice->inUse = true;
    voices_.push_back(std::move(voice));
    Mix_Volume(channel, MIX_MAX_VOLUME);
    return static_cast<VoiceId>(channel);
}

void SdlAudioBackend::ReleaseVoice(VoiceId id) {
    if (Voice* voice = Find(id)) {
        Mix_HaltChannel(voice->channel);
        voice->inUse = false;
    }
}

void SdlAudioBackend::Play(VoiceId id, std::shared_ptr<const AudioClip> clip,
                           std::uint64_t delaySamples, bool loop, Ticks /*now*/) {
    Voice* voice = Find(id);
    if (voice == nullptr) {
        return;
    }
    // Halting takes the mixer's lock and detaches the old chunk, so its buffer can be
    // rewritten below; it also drops the channel's effects.
    Mix_HaltChannel(voice->channel);
    Mix_UnregisterAllEffects(voice->channel);
    if (!clip || clip->SampleCount() == 0) {
        return;
    }
    // A delayed start is exact to the sample: the delay becomes leading silence in the
    // chunk, so the clip's first sample is mixed exactly delaySamples after the point at
    // which an undelayed Play would have started. (Scheduling a start on the audio clock
    // instead could only start chunks at device-buffer boundaries.)
    const std::uint64_t delay = loop ? 0 : delaySamples;
    const auto& samples = clip->Samples();
    voice->pcm.assign(static_cast<std::size_t>(delay) * kDeviceChannels, 0);
    voice->pcm.reserve(voice->pcm.size() + samples.size() * kDeviceChannels);
    for (const std::int16_t s : samples) {
        voice->pcm.push_back(s);
        voice->pcm.push_back(s);
    }
    voice->chunk.allocated = 0;
    voice->chunk.abuf = reinterpret_cast<Uint8*>(voice->pcm.data());
    voice->chunk.alen = static_cast<Uint32>(voice->pcm.size() * sizeof(Sint16));
    voice->chunk.volume = MIX_MAX_VOLUME;
    voice->delayBytes = delay * kBytesPerFrame;
    voice->mixedBytes.store(0, std::memory_order_relaxed);
    Mix_RegisterEffect(voice->channel, &CountMixed, nullptr, &voice->mixedBytes);
    Mix_PlayChannel(voice->channel, &voice->chunk, loop ? -1 : 0);
}

void SdlAudioBackend::Stop(VoiceId id) {
    if (Voice* voice = Find(id)) {
        Mix_HaltChannel(voice->channel);
    }
}

void SdlAudioBackend::SetVolume(VoiceId id, float volume) {
    if (Voice* voice = Find(id)) {
        const float clamped = std::clamp(volume, 0.0f, 1.0f);
        Mix_Volume(voice->channel, static_cast<int>(std::lround(clamped * MIX_MAX_VOLUME)));
    }
}

bool SdlAudioBackend::IsPlaying(VoiceId id, Ticks /*now*/) const {
    const Voice* voice = Find(id);
    return voice != nullptr && Mix_Playing(voice->channel) != 0 &&
           voice->mixedBytes.load(std::memory_order_relaxed) >= voice->delayBytes;
}

void SdlAudioBackend::Pause() {
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void SdlAudioBackend::Resume() {
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

SdlAudioBackend::Voice* SdlAudioBackend::Find(VoiceId id) const {
    const auto i = static_cast<std::size_t>(id);
    return id >= 0 && i < voices_.size() && voices_[i]->inUse ? voices_[i].get() : nullptr;
}

} // namespace cw
