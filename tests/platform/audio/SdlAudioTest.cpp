// The SDL2_mixer backend on SDL's dummy driver, which runs the real mixer and its audio
// thread without a sound card: a played clip is playing and stops at its end, a delayed
// clip is not playing during its leading silence, and channels grow with the voices.
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "support/SquareTone.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using cwtest::Eventually;
using cwtest::SquareTone;

// SDL reads this variable when its audio starts, so it has to be set before Open is called; the
// fixture's constructor guarantees that. The destructor removes it so that later tests in the same
// process do not inherit the dummy driver.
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
    audio.Play(voice, SquareTone(0.2));
    EXPECT_TRUE(audio.IsPlaying(voice));
    // The mixer runs on its own thread in real time, so the end is waited for by polling; there
    // are no frames to count as with the headless backend.
    EXPECT_TRUE(Eventually([&] { return !audio.IsPlaying(voice); }));
}

TEST_F(DummyDevice, ADelayedClipIsNotPlayingDuringItsLeadingSilence) {
    std::string error;
    auto device = cw::SdlAudioBackend::Open(error);
    ASSERT_TRUE(device) << error;
    cw::Audio audio(std::move(device));
    const cw::VoiceId voice = audio.CreateVoice();

    // The delay is given in samples: half the sample rate is half a second. That leaves ample time
    // for the next check to run during the silence.
    audio.Play(voice, SquareTone(0.2), cw::kAudioSampleRate / 2);
    EXPECT_FALSE(audio.IsPlaying(voice));
    // The two waits must come in this order: first the tone has to be seen playing, and only then
    // does "not playing" mean its end and not the leading silence.
    EXPECT_TRUE(Eventually([&] { return audio.IsPlaying(voice); }));
    EXPECT_TRUE(Eventually([&] { return !audio.IsPlaying(voice); }));
}

TEST_F(DummyDevice, StopHaltsTheChannelAndMusicLoopsPastItsLength) {
    std::string error;
    auto device = cw::SdlAudioBackend::Open(error);
    ASSERT_TRUE(device) << error;
    cw::Audio audio(std::move(device));
    const cw::VoiceId voice = audio.CreateVoice();
    // At five seconds the tone cannot have ended by itself before the check, so only Stop explains
    // the silence.
    audio.Play(voice, SquareTone(5.0));
    audio.Stop(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));

    audio.PlayMusic(SquareTone(0.05));
    // 200 ms is about four lengths of the 0.05 s tone, so music played only once would be over.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(audio.IsMusicPlaying());
    audio.StopMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
}

TEST_F(DummyDevice, ChannelsAreAllocatedAsVoicesAppearAndOnlyOneDeviceOpens) {
    std::string error;
    auto device = cw::SdlAudioBackend::Open(error);
    ASSERT_TRUE(device) << error;
    // Ownership stays with `device`, which also keeps the device open for the second Open below.
    cw::SdlAudioBackend& backend = *device;
    std::vector<cw::VoiceId> voices;
    // SDL_mixer starts with 8 channels, so twelve voices force it to allocate more.
    for (int i = 0; i < 12; ++i) {
        voices.push_back(backend.CreateVoice());
    }
    // Only a lower bound: the backend may hold more channels than voices. The ids themselves must
    // run from 0 to 11 without gaps.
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
    // As a member, the capture outlives the application built inside BackendOf, so a test can
    // still count warnings after that call.
    cw::LogCapture log;

    // Starts a whole application with one empty scene and reports the backend it chose. The name
    // is copied into a string because the application is destroyed on return.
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
        // A value here is an error. The fallback test passes through this line too, so a device
        // that will not open must not fail the start.
        EXPECT_FALSE(app.Initialize(game).has_value());
        EXPECT_EQ(app.GetWorld().GetServices().audio, &app.GetAudio());
        return std::string(app.GetAudio().Backend().Name());
    }
};

TEST_F(ApplicationAudio, HeadlessRunsNeverOpenTheDevice) {
    // A working driver is on offer, so "headless" can only come from the option and not from a
    // failed open.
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
    // SDL has no driver of this name, so opening fails on any machine, with or without a sound
    // card.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(BackendOf(false), "headless");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "could not be opened"), 1);
}

} // namespace
