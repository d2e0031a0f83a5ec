// Audio sources on the headless backend: whether a source is playing follows its clip's
// length (and delay) in game time, exactly to the frame, and volume and stop act on a
// sound that is already playing.
#include "platform/audio/AudioSource.h"
#include "platform/audio/Audio.h"
#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Frames of 0.01 s: 441 samples each, so clip ends and delays fall on exact frames.
constexpr cw::Ticks kStep = cw::kTicksPerSecond / 100;
constexpr std::uint64_t kSamplesPerStep = cw::kAudioSampleRate / 100;

// Every sample is the constant 100, because the tests built on this helper depend on how many
// samples there are, not on their values. A count of 0 is allowed and gives the empty clip that
// one test needs.
std::shared_ptr<const cw::AudioClip> Clip(std::uint64_t samples, std::string name = "clip") {
    return std::make_shared<const cw::AudioClip>(
        std::move(name), std::vector<std::int16_t>(static_cast<std::size_t>(samples), 100));
}

// Member order matters here. `backend` comes before `audio` because MakeAudio runs as the
// initializer of `audio` and writes `backend`; declared later, its own nullptr initializer would
// wipe that pointer. `world` comes last, so it and its sources are destroyed while `audio` and
// `random` still exist.
struct HeadlessSources : testing::Test {
    cw::HeadlessAudioBackend* backend = nullptr;
    std::unique_ptr<cw::Audio> audio = MakeAudio();
    cw::Random random{1};
    cw::World world{random};

    HeadlessSources() {
        cw::Services services;
        services.audio = audio.get();
        world.SetServices(services);
        // The audio service reads the world's unscaled time, so sounds advance only when a test
        // calls Frame. That makes exact frame counts possible, with no dependence on real time.
        audio->SetClock([this] { return world.GetTime().UnscaledNowTicks(); });
        // One frame has run before any test body starts, so the tests count their steps from the
        // call that plays a sound, not from the creation of the world.
        world.Frame(kStep);
    }

    // The raw pointer is taken before the move, since `made` is empty afterwards. Audio owns the
    // backend from then on, and `backend` stays usable only as long as `audio` lives.
    std::unique_ptr<cw::Audio> MakeAudio() {
        auto made = std::make_unique<cw::HeadlessAudioBackend>();
        backend = made.get();
        return std::make_unique<cw::Audio>(std::move(made));
    }
    // The world's node holds the component. A test must not use the reference once that node has
    // been destroyed.
    cw::AudioSource& Source(const std::string& name = "source") {
        return world.CreateNode(name).AddComponent<cw::AudioSource>();
    }
    void Steps(std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i) {
            world.Frame(kStep);
        }
    }
    // The frames, counted from the call, on which the source was playing.
    std::vector<bool> Watch(const cw::AudioSource& source, std::uint64_t frames) {
        // The first entry is read before any frame runs, so the result has `frames` + 1 entries
        // and entry n is the state after n steps.
        std::vector<bool> seen{source.IsPlaying()};
        for (std::uint64_t i = 0; i < frames; ++i) {
            world.Frame(kStep);
            seen.push_back(source.IsPlaying());
        }
        return seen;
    }
};

// Both values count whole steps. The sound is expected from entry `delaySteps` up to, but not
// including, `delaySteps` + `lengthSteps`.
struct Window {
    std::uint64_t delaySteps;
    std::uint64_t lengthSteps;
};

class PlayingWindow : public HeadlessSources, public testing::WithParamInterface<Window> {};

TEST_P(PlayingWindow, PlaysFromTheDelayedStartUntilStartPlusLength) {
    const Window w = GetParam();
    cw::AudioSource& source = Source();
    source.SetClip(Clip(w.lengthSteps * kSamplesPerStep));
    source.PlayDelayed(w.delaySteps * kSamplesPerStep);

    // Three extra steps look past the end, to catch a sound that starts again or stops late. For
    // {10, 50} that is 63 steps and 64 entries, of which 10 to 59 must be playing.
    const std::vector<bool> seen = Watch(source, w.delaySteps + w.lengthSteps + 3);
    for (std::uint64_t frame = 0; frame < seen.size(); ++frame) {
        const bool expected = frame >= w.delaySteps && frame < w.delaySteps + w.lengthSteps;
        EXPECT_EQ(seen[frame], expected) << "frame " << frame;
    }
}

// {0, 50} requires the source to be playing at entry 0, before any frame has run. {374, 5} pairs a
// long wait with a short sound, and {1, 1} must be playing at entry 1 alone.
INSTANTIATE_TEST_SUITE_P(Delays, PlayingWindow,
                         testing::Values(Window{0, 50}, Window{10, 50}, Window{374, 5},
                                         Window{1, 1}));

TEST_F(HeadlessSources, ADelayThatIsNotAWholeFrameStartsOnTheFirstFrameAfterIt) {
    cw::AudioSource& source = Source();
    source.SetClip(Clip(10 * kSamplesPerStep));
    // The delay is 883 samples. Entry 2 is at sample 882, one too early, so entry 3 (1323) is the
    // first to play. The end is at 883 + 4410 = 5293, so entry 12 (5292) still plays and entry 13
    // does not: ten playing entries, as for a whole-frame delay.
    source.PlayDelayed(2 * kSamplesPerStep + 1);
    const std::vector<bool> seen = Watch(source, 14);
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, true, true, true, true, true,
                                       true, true, true, true, false, false}));
}

TEST_F(HeadlessSources, PlayAgainCutsOffTheSoundAndRestartsIt) {
    cw::AudioSource& source = Source();
    source.SetClip(Clip(20 * kSamplesPerStep));
    source.Play();
    Steps(15);
    // Five of the 20 steps are left here. Still playing 19 steps later shows that the clip began
    // again from its start, and the twentieth step ends it.
    source.Play();
    Steps(19);
    EXPECT_TRUE(source.IsPlaying());
    Steps(1);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(HeadlessSources, StopSilencesAtOnceAndADelayedSoundNeverStarts) {
    cw::AudioSource& playing = Source("playing");
    cw::AudioSource& waiting = Source("waiting");
    playing.SetClip(Clip(50 * kSamplesPerStep));
    waiting.SetClip(Clip(50 * kSamplesPerStep));
    playing.Play();
    waiting.PlayDelayed(10 * kSamplesPerStep);
    // At step 5 one source is sounding and the other is still inside its 10-step delay, so the two
    // Stop calls cover both states.
    Steps(5);
    playing.Stop();
    waiting.Stop();
    EXPECT_FALSE(playing.IsPlaying());
    // This reaches step 15, past the start that was due at step 10 and well before the end at step
    // 60. A start that had not been cancelled would show as playing here.
    Steps(10);
    EXPECT_FALSE(waiting.IsPlaying());
}

// Covers two separate cases: no clip set at all, and a clip that is set but holds no samples.
TEST_F(HeadlessSources, WithoutAClipNothingPlays) {
    cw::AudioSource& source = Source();
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.SetClip(Clip(0));
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(HeadlessSources, VolumeReachesTheVoiceAtOnceAlsoWhilePlayingAndIsClamped) {
    cw::AudioSource& source = Source();
    source.SetClip(Clip(50 * kSamplesPerStep));
    source.Play();
    Steps(2);
    source.SetVolume(0.0f);
    // Volume 0 is not a stop: the source keeps its place in the clip and still counts as playing.
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(backend->Volume(source.Voice()), 0.0f);
    source.SetVolume(1.5f);
    // The clamped value must show on the source as well as on the backend's voice. The levels used
    // are exact in binary, so comparing floats for equality is fine.
    EXPECT_EQ(source.Volume(), 1.0f);
    EXPECT_EQ(backend->Volume(source.Voice()), 1.0f);
    source.SetVolume(0.25f);
    EXPECT_EQ(backend->Volume(source.Voice()), 0.25f);
}

TEST_F(HeadlessSources, EachSourceHasItsOwnVoiceAndAFreedVoiceIsReused) {
    cw::AudioSource& a = Source("a");
    cw::AudioSource& b = Source("b");
    // A source has its voice as soon as the component is added, with no frame or Play needed.
    // Negative ids would mean no voice.
    ASSERT_GE(a.Voice(), 0);
    ASSERT_GE(b.Voice(), 0);
    EXPECT_NE(a.Voice(), b.Voice());
    // The id is copied first, because `a` must not be read after its node is destroyed.
    const cw::VoiceId freed = a.Voice();
    a.GetNode().Destroy();
    // A frame passes between the Destroy and the new source, so the test promises reuse from the
    // next frame on, not within the same one.
    Steps(1);
    EXPECT_EQ(Source("c").Voice(), freed);
}

TEST_F(HeadlessSources, DeactivatingTheNodeStopsTheSound) {
    cw::AudioSource& source = Source();
    source.SetClip(Clip(50 * kSamplesPerStep));
    source.Play();
    // No Stop and no frame follow, so deactivation itself has to silence the source.
    source.GetNode().SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(HeadlessSources, AnOverlongDelayIsCutToTheLimitWithAWarning) {
    cw::LogCapture log;
    cw::AudioSource& source = Source();
    source.SetClip(Clip(kSamplesPerStep));
    // All bits set is the largest 64-bit value; adding a start time or a length to it uncut would
    // wrap round to a small number.
    source.PlayDelayed(~std::uint64_t{0});
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "is cut to"), 1);
    // The last checks need the limit to be a whole number of steps. With a remainder the sound
    // would start one step later than `limitSteps`. The clip is one step long, so that step is
    // also the only one on which it plays.
    const std::uint64_t limitSteps = cw::Audio::kMaxDelaySamples / kSamplesPerStep;
    Steps(limitSteps - 1);
    EXPECT_FALSE(source.IsPlaying());
    Steps(1);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(HeadlessSources, MusicLoopsUntilStopped) {
    const auto loop = Clip(10 * kSamplesPerStep, "loop");
    EXPECT_FALSE(audio->IsMusicPlaying());
    audio->PlayMusic(loop);
    // 35 steps are three and a half passes of the 10-step clip, so music that did not loop would
    // have ended by now.
    Steps(35);
    EXPECT_TRUE(audio->IsMusicPlaying());
    EXPECT_EQ(audio->Music(), loop);
    audio->StopMusic();
    EXPECT_FALSE(audio->IsMusicPlaying());
}

TEST_F(HeadlessSources, MusicDoesNotTakeASourcesVoice) {
    cw::AudioSource& source = Source();
    audio->PlayMusic(Clip(10 * kSamplesPerStep));
    source.SetClip(Clip(5 * kSamplesPerStep));
    source.Play();
    // One step past the source's 5-step clip: the source must have ended on its own while the
    // music goes on.
    Steps(6);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(audio->IsMusicPlaying());
}

TEST(AudioSourceWithoutService, KeepsTimeOnTheWorldClockAndSaysSo) {
    cw::LogCapture log;
    cw::Random random{1};
    // This world never gets SetServices, so the source finds no audio service. The warning is
    // checked before Play, which ties it to adding the component.
    cw::World world{random};
    auto& source = world.CreateNode("lonely").AddComponent<cw::AudioSource>();
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "\"lonely\": the world has no audio"), 1);
    source.SetClip(Clip(3 * kSamplesPerStep));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // The clip is three steps long, so it ends exactly on the third frame even though no backend
    // is timing it.
    for (int i = 0; i < 3; ++i) {
        world.Frame(kStep);
    }
    EXPECT_FALSE(source.IsPlaying());
}

} // namespace
