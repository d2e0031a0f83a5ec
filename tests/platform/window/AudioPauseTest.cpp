// What the window's pause does to the sound: held where it is while the game is away,
// going on (not restarting) when it comes back. Played on SDL's dummy audio device.
#include "platform/audio/Audio.h"
#include "platform/audio/SdlAudioBackend.h"
#include "support/SquareTone.h"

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

TEST(AudioPause, HoldsASoundUntilResumedThenLetsItFinish) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = cw::SdlAudioBackend::Open(error);
    ASSERT_TRUE(device) << error;
    cw::Audio audio(std::move(device));
    const cw::VoiceId voice = audio.CreateVoice();

    // SDL_mixer marks a paused channel with SDL's millisecond clock, which still reads 0
    // right after the device opened (a game pauses long after its start).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    audio.Play(voice, SquareTone(0.1));
    audio.Pause();
    EXPECT_TRUE(audio.IsPaused());
    // Ten times the clip's length: a sound that kept playing would have ended.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(audio.IsPlaying(voice));

    audio.Resume();
    EXPECT_FALSE(audio.IsPaused());
    EXPECT_TRUE(Eventually([&] { return !audio.IsPlaying(voice); }));
    unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioPause, PausingTwiceNeedsOneResume) {
    cw::Audio audio; // headless: only the state is kept
    audio.Pause();
    audio.Pause();
    audio.Resume();
    EXPECT_FALSE(audio.IsPaused());
}

} // namespace
