#pragma once

// A game scene's audio in a small world: the persistent game manager (and so the player
// model) on an in-memory store, and a scene at the game scene's build index built by
// each test. Every sound handed to the audio service is recorded on top of headless
// timekeeping, with its voice, clip name, delay and game time.
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "feedback/AudioManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/runtime/World.h"
#include "platform/services/Haptics.h"
#include "platform/services/Random.h"
#include "platform/store/Store.h"
#include "stack/StackObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audiotest {

// Frames of 0.01 s: 441 samples each.
inline constexpr cw::Ticks kStep = cw::kTicksPerSecond / 100;
inline constexpr std::uint64_t kSamplesPerStep = cw::kAudioSampleRate / 100;

// The headless backend, recording every play and stop.
class RecordingBackend final : public cw::AudioBackend {
public:
    struct Played {
        cw::VoiceId voice;
        std::string clip;
        std::uint64_t delay;
        bool loop;
        cw::Ticks at;
    };
    std::vector<Played> played;
    std::vector<cw::VoiceId> stopped;

    std::string_view Name() const override { return "recording"; }
    cw::VoiceId CreateVoice() override { return inner_.CreateVoice(); }
    void ReleaseVoice(cw::VoiceId voice) override { inner_.ReleaseVoice(voice); }
    void Play(cw::VoiceId voice, std::shared_ptr<const cw::AudioClip> clip,
              std::uint64_t delaySamples, bool loop, cw::Ticks now) override {
        played.push_back({voice, clip ? clip->Name() : "", delaySamples, loop, now});
        inner_.Play(voice, std::move(clip), delaySamples, loop, now);
    }
    void Stop(cw::VoiceId voice) override {
        stopped.push_back(voice);
        inner_.Stop(voice);
    }
    void SetVolume(cw::VoiceId voice, float volume) override { inner_.SetVolume(voice, volume); }
    bool IsPlaying(cw::VoiceId voice, cw::Ticks now) const override {
        return inner_.IsPlaying(voice, now);
    }
    float Volume(cw::VoiceId voice) const { return inner_.Volume(voice); }

    // Names of the clips played, oldest first.
    std::vector<std::string> Clips() const {
        std::vector<std::string> names;
        for (const auto& p : played) {
            names.push_back(p.clip);
        }
        return names;
    }

private:
    cw::HeadlessAudioBackend inner_;
};

// Stands in for the screens' cube counter: one more cube in the model per stacked cube.
class CubeCounter final : public cw::Component {
public:
    void OnActivate() override {
        EventManager::onObjectStacked.Subscribe(this, &CubeCounter::OnObjectStacked);
    }
    void OnDeactivate() override {
        EventManager::onObjectStacked.Unsubscribe(this, &CubeCounter::OnObjectStacked);
    }
    void OnObjectStacked(qv::tarn::globalDefines::StackObject& /*cube*/) {
        GameManager::instance->model->inGameCollection.cubeCount += 1;
    }
};

struct AudioScene : testing::Test {
    cw::Store store{std::filesystem::path(cw::Store::kInMemory)};
    cw::Haptics haptics;
    RecordingBackend* backend = nullptr;
    std::unique_ptr<cw::Audio> audio = MakeAudio();
    cw::Random random{1};
    std::unique_ptr<cw::World> world;
    // Builds the scene at the game scene's index (set before Boot).
    std::function<void(cw::Scene&)> build;

    ~AudioScene() override { world.reset(); }

    std::unique_ptr<cw::Audio> MakeAudio() {
        auto made = std::make_unique<RecordingBackend>();
        backend = made.get();
        return std::make_unique<cw::Audio>(std::move(made));
    }

    // Stores the two switches, starts the game manager and loads the scene.
    void Boot(int soundOn = 1, int hapticOn = 1, bool withGameManager = true) {
        store.SetInt("sound", soundOn);
        store.SetInt("haptic", hapticOn);
        world = std::make_unique<cw::World>(random);
        cw::Services services;
        services.store = &store;
        services.haptics = &haptics;
        services.audio = audio.get();
        world->SetServices(services);
        // The world itself, not the pointer to it: the clock is read while it is torn down.
        cw::World* clockWorld = world.get();
        audio->SetClock([clockWorld] { return clockWorld->GetTime().UnscaledNowTicks(); });
        // Not named "GameScene": the game manager would then place a level in it.
        world->RegisterScene({GameManager::kGameSceneIndex, "AudioScene",
                              [this](cw::Scene& scene) { build(scene); }});
        if (withGameManager) {
            world->CreateNode("GameManager").AddComponent<GameManager>();
        } else {
            world->LoadSceneAsync(GameManager::kGameSceneIndex);
        }
        Steps(2); // the scene loads, then every component has started
    }
    void Steps(std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i) {
            world->Frame(kStep);
        }
    }

    Model& TheModel() const { return *GameManager::instance->model; }
    cw::Node& Find(const std::string& name) const {
        cw::Node* node = world->ActiveScene()->Find(name);
        EXPECT_NE(node, nullptr) << name;
        return *node;
    }
    AudioManager& Manager() const { return *Find("AudioManager").GetComponent<AudioManager>(); }
    std::vector<cw::AudioSource*> Sources() const {
        return Find("AudioManager").GetComponents<cw::AudioSource>();
    }
    // A cube to hand to the events.
    qv::tarn::globalDefines::StackObject& Cube() {
        return world->CreateNode("cube").AddComponent<qv::tarn::globalDefines::StackObject>();
    }
};

} // namespace audiotest
