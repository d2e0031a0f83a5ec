/*
 * Turns game events into sound effects and applies the sound and haptics switches. OnActivate
 * subscribes the handlers; OnStart collects the node's audio sources, checks the clips and sets
 * ready_, which gates playback. An event handler names an effect, Play looks up its clip and asks
 * NextSource for a source, and a null source drops the sound quietly. The sound switch acts on
 * source volume alone, so an effect requested while sound is off still runs, at volume 0.
 */
#include "feedback/AudioManager.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/World.h"
#include "platform/services/Haptics.h"
#include "platform/services/Log.h"

#include <string>

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("audio");
}

// Kept in the order of the Clips values, since OnStart uses one index for both this table and
// audioClips when it lists missing clips.
constexpr const char* kClipNames[AudioManager::kClipCount] = {
    "AddToStack", "Merge", "LevelEnded", "Deposit", "ObstacleFrontCollision", "ReactBack"};

Model* TheModel() {
    GameManager* manager = GameManager::instance.Get();
    return manager != nullptr ? manager->model.get() : nullptr;
}

} // namespace

// ---- hooks ---------------------------------------------------------------------------------

void AudioManager::OnActivate() {
    subscriptions_.Add(SettingsEvents::onSoundToggle, this, &AudioManager::OnSoundToggle);
    subscriptions_.Add(SettingsEvents::onHapticToggle, this, &AudioManager::OnHapticToggle);
    subscriptions_.Add(EventManager::onObjectStacked, this, &AudioManager::OnObjectStacked);
    subscriptions_.Add(EventManager::onStackMergeCompleted, this, &AudioManager::OnMerge);
    subscriptions_.Add(EventManager::onLevelEnded, this, &AudioManager::OnLevelEnded);
    subscriptions_.Add(EventManager::onObjectDeposited, this, &AudioManager::OnObjectDeposited);
    subscriptions_.Add(EventManager::onStackFrontCollision, this,
                       &AudioManager::OnStackFrontCollision);
    subscriptions_.Add(EventManager::onStackCorrupted, this, &AudioManager::OnStackFrontCollision);
    subscriptions_.Add(EventManager::onReactBack, this, &AudioManager::OnReactBack);
}

void AudioManager::OnStart() {
    audioSources = GetNode().GetComponents<cw::AudioSource>();

    std::string missing;
    for (std::size_t i = 0; i < kClipCount; ++i) {
        // A list that is too short and an empty entry both count as missing; with entries 1 and 3
        // empty the message lists "Merge, Deposit".
        if (i >= audioClips.size() || !audioClips[i]) {
            missing += missing.empty() ? "" : ", ";
            missing += kClipNames[i];
        }
    }
    if (audioSources.empty()) {
        Log().Error("AudioManager on \"{}\": no AudioSource on its node; no sound will play",
                    GetNode().Name());
    }
    if (!missing.empty()) {
        Log().Error("AudioManager on \"{}\": audioClips lacks {}; no sound will play",
                    GetNode().Name(), missing);
    }
    // All or nothing: one missing clip silences every effect. This is set before the model lookup
    // because effects can still play without a model.
    ready_ = !audioSources.empty() && missing.empty();

    Model* model = TheModel();
    if (model == nullptr) {
        Log().Warning("AudioManager: no player model (no game manager); the sound and "
                      "haptics switches keep their defaults");
        return;
    }
    // Only a stored value of exactly 1 means on; any other number mutes.
    const float volume = model->settings.isSoundOn == 1 ? 1.0f : 0.0f;
    for (cw::AudioSource* source : audioSources) {
        source->SetVolume(volume);
    }
    if (cw::Haptics* haptics = GetWorld().GetServices().haptics) {
        haptics->SetEnabled(model->settings.isHapticOn == 1);
    }
}

void AudioManager::OnDeactivate() {
    subscriptions_.Clear();
}

// ---- handlers ------------------------------------------------------------------------------

void AudioManager::OnSoundToggle(bool on) {
    // Before OnStart the pool is empty and this loop does nothing; OnStart then sets the volume
    // from the model's stored switch, if there is a model.
    for (cw::AudioSource* source : audioSources) {
        source->SetVolume(on ? 1.0f : 0.0f);
    }
}

void AudioManager::OnHapticToggle(bool on) {
    if (cw::Haptics* haptics = GetWorld().GetServices().haptics) {
        haptics->SetEnabled(on);
    }
}

void AudioManager::OnObjectStacked(StackObject& /*cube*/) {
    // The screens count the cube on this same event; subscribed before this manager (as
    // the game scene builds them), they have already counted it, so the first cube of a
    // run is silent and every later one sounds.
    const Model* model = TheModel();
    if (model != nullptr && model->inGameCollection.cubeCount > 1) {
        Play(Clips::AddToStack);
    }
}

void AudioManager::OnMerge(StackList& /*list*/) {
    Play(Clips::Merge);
}

void AudioManager::OnLevelEnded(std::int32_t k) {
    // The delay grows with k: 10 gives 3.4 seconds, while 0 starts the sound without a delay.
    Play(Clips::LevelEnded, static_cast<float>(k) * kLevelEndDelayPerDegree);
}

void AudioManager::OnObjectDeposited(StackObject& /*cube*/) {
    Play(Clips::Deposit);
}

void AudioManager::OnStackFrontCollision(StackObject& /*cube*/) {
    Play(Clips::ObstacleFrontCollision);
}

void AudioManager::OnReactBack() {
    Play(Clips::ReactBack);
}

// ---- play operations -----------------------------------------------------------------------

void AudioManager::Play(Clips clip) {
    Play(ClipOf(clip));
}

void AudioManager::Play(Clips clip, float second) {
    cw::AudioSource* source = NextSource();
    if (source == nullptr) {
        return;
    }
    // The game never asks for a negative delay; one would start at once rather than
    // convert out of range.
    const float samples = second > 0.0f ? second * static_cast<float>(cw::kAudioSampleRate) : 0.0f;
    source->SetClip(ClipOf(clip));
    // The delay is counted in whole samples; the cast drops any fraction.
    source->PlayDelayed(static_cast<std::uint64_t>(samples));
}

void AudioManager::Play(const std::shared_ptr<const cw::AudioClip>& audioClip) {
    cw::AudioSource* source = NextSource();
    if (source == nullptr) {
        return;
    }
    source->SetClip(audioClip);
    source->Play();
}

// ---- helpers -------------------------------------------------------------------------------

cw::AudioSource* AudioManager::NextSource() {
    if (!ready_) {
        return nullptr;
    }
    const auto n = static_cast<std::int32_t>(audioSources.size());
    cw::AudioSource* source = audioSources[static_cast<std::size_t>(sourceIndex % n)];
    // The cursor moves only when its source is busy, so an idle source is used again. With three
    // sources and sourceIndex 4, slot 1 is tried; if it is playing, sourceIndex becomes 5 and slot
    // 2 is taken without another test.
    if (source->IsPlaying()) {
        ++sourceIndex;
        source = audioSources[static_cast<std::size_t>(sourceIndex % n)];
    }
    return source;
}

std::shared_ptr<const cw::AudioClip> AudioManager::ClipOf(Clips clip) const {
    const auto index = static_cast<std::size_t>(clip);
    // The bounds test matters because Play(Clips) calls this before NextSource has checked ready_,
    // so the list may still be short or empty here.
    return index < audioClips.size() ? audioClips[index] : nullptr;
}
