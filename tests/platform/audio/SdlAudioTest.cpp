// The SDL2_mixer backend on SDL's dummy driver, which runs the real mixer and its audio
// thread without a sound card: a played clip is playing and stops at its end, a delayed
// clip is not playing during its leading silence, and channels grow with the voices.
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::shared_ptr<const cw::AudioClip> Tone(double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * cw::kAudioSampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(i % 100 < 50 ? 3000 : -3000);
    }
    return std::make_shared<const cw::AudioClip>("tone", std::move(samples));
}

// Waits (up to a generous limit, for a loaded machine) until the condition holds.
bool Eventually(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct DummyDevice : testing::Test {
    DummyDevice() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    ~DummyDevice() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(DummyDevice, OpensPlaysAndSeesTheClipPlayingUntilItsEnd) {
    std::string error;
    auto device = cw::SdlAudioBackend::Open(error);
    ASSERT_TRUE(device) << error;
    cw::Audio audio(std::move(device));
    EXPECT_EQ(audio.Backend().Name(), "sdl_mixer");

    const cw::VoiceId voice = audio.CreateVoice();
    audio.Play(voice, Tone(0.2));
    EXPECT_TRUE(audio.IsPlaying(voice));
    EXPECT_TRUE(Eventually([&] { return !audio.IsPlaying(voice); }));
}

TEST_F(DummyDevice, ADelayedClipIsNotPlayingDuringItsLeadingSilence) {
    std::string error;
    auto device = cw::SdlAudioBackend::Open(error);
    ASSERT_TRUE(device) << error;
    cw::Audio audio(std::move(device));
    const cw::VoiceId voice = audio.CreateVoice();

    audio.Play(voice, Tone(0.2), cw::kAudioSampleRate / 2);
    EXPECT_FALSE(audio.IsPlaying(voice));
    EXPECT_TRUE(Eventually([&] { return audio.IsPlaying(voice); }));
    EXPECT_TRUE(Eventually([&] { return !audio.IsPlaying(voice); }));
}

TEST_F(DummyDevice, StopHaltsTheChannelAndMusicLoopsPastItsLength) {
    std::string error;
    auto device = cw::SdlAudioBackend::Open(error);
    ASSERT_TRUE(device) << error;
    cw::Audio audio(std::move(device));
    const cw::VoiceId voice = audio.CreateVoice();
    audio.Play(voice, Tone(5.0));
    audio.Stop(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));

    audio.PlayMusic(Tone(0.05));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(audio.IsMusicPlaying());
    audio.StopMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
}

TEST_F(DummyDevice, ChannelsAreAllocatedAsVoicesAppearAndOnlyOneDeviceOpens) {
    std::string error;
    auto device = cw::SdlAudioBackend::Open(error);
    ASSERT_TRUE(device) << error;
    cw::SdlAudioBackend& backend = *device;
    std::vector<cw::VoiceId> voices;
    for (int i = 0; i < 12; ++i) {
        voices.push_back(backend.CreateVoice());
    }
    EXPECT_GE(backend.ChannelCount(), 12);
    EXPECT_EQ(voices.front(), 0);
    EXPECT_EQ(voices.back(), 11);

    std::string second;
    EXPECT_FALSE(cw::SdlAudioBackend::Open(second));
    EXPECT_EQ(second, "the audio device is already open");
}

// The application's choice of backend.
struct ApplicationAudio : testing::Test {
    cwtest::TempDir dir;
    cw::LogCapture log;

    std::string BackendOf(bool headless) {
        cw::AppOptions options;
        options.headless = headless;
        options.dataDir = dir.Path();
        options.analytics = false;
        cw::GameDefinition game;
        game.setup = [](cw::Application& app) {
            app.GetWorld().RegisterScene({0, "Only", [](cw::Scene&) {}});
        };
        cw::Application app(options);
        EXPECT_FALSE(app.Initialize(game).has_value());
        EXPECT_EQ(app.GetWorld().GetServices().audio, &app.GetAudio());
        return std::string(app.GetAudio().Backend().Name());
    }
};

TEST_F(ApplicationAudio, HeadlessRunsNeverOpenTheDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(BackendOf(true), "headless");
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(ApplicationAudio, OpensTheDeviceWhenOneIsThere) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(BackendOf(false), "sdl_mixer");
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(ApplicationAudio, FallsBackToHeadlessWithAWarningWhenTheDeviceCannotOpen) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(BackendOf(false), "headless");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "could not be opened"), 1);
}

} // namespace
