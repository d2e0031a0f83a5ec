// The music player: silent on every scene load, the music switch starts and stops the
// loop, and leaving the scene stops it.
#include "feedback/MusicPlayer.h"
#include "AudioFixture.h"
#include "feedback/AudioSetup.h"
#include "feedback/GameSounds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace audiotest {
namespace {

// The constructor boots the scene, so each test begins with the audio already built and the music
// not yet switched on.
struct Music : AudioScene {
    Music() {
        build = &cubeway::feedback::BuildAudio;
        Boot();
    }
    // The loop flag tells music from one-shot effects. The backend's list keeps plays that have
    // since stopped, so this counts starts, not what sounds now.
    std::size_t MusicPlays() const {
        return static_cast<std::size_t>(std::count_if(
            backend->played.begin(), backend->played.end(), [](const auto& p) { return p.loop; }));
    }
};

TEST_F(Music, StartsOffAndTheSwitchPlaysTheLoopPastItsLengthUntilSwitchedOff) {
    EXPECT_FALSE(audio->IsMusicPlaying());
    SettingsEvents::onMusicToggle.Raise(true);
    EXPECT_TRUE(audio->IsMusicPlaying());
    EXPECT_EQ(audio->Music(), cubeway::feedback::SharedGameSounds().music);
    EXPECT_EQ(backend->played.back().clip, "Music");

    // For an 8 s loop this is 850 steps, by which time a play without looping would have ended.
    Steps(static_cast<std::uint64_t>(audio->Music()->LengthSeconds() * 100.0) + 50);
    EXPECT_TRUE(audio->IsMusicPlaying());
    SettingsEvents::onMusicToggle.Raise(false);
    EXPECT_FALSE(audio->IsMusicPlaying());
}

TEST_F(Music, SwitchingOnWhilePlayingDoesNotRestartTheLoop) {
    SettingsEvents::onMusicToggle.Raise(true);
    Steps(10);
    SettingsEvents::onMusicToggle.Raise(true);
    // The playing state alone would look the same after a restart; the number of starts tells them
    // apart.
    EXPECT_EQ(MusicPlays(), 1u);
    EXPECT_TRUE(audio->IsMusicPlaying());
}

TEST_F(Music, AReloadStopsTheMusicAndTheNewSceneStartsSilent) {
    SettingsEvents::onMusicToggle.Raise(true);
    GameManager::instance->StartLevel();
    Steps(2);
    EXPECT_FALSE(audio->IsMusicPlaying());
    EXPECT_EQ(SettingsEvents::onMusicToggle.Count(), 1u); // only the new scene's player
    // Still the one start from before the reload, so the new scene began no loop of its own.
    EXPECT_EQ(MusicPlays(), 1u);
}

TEST_F(Music, TheSoundSwitchLeavesTheMusicAlone) {
    SettingsEvents::onMusicToggle.Raise(true);
    SettingsEvents::onSoundToggle.Raise(false);
    EXPECT_TRUE(audio->IsMusicPlaying());
}

} // namespace
} // namespace audiotest
