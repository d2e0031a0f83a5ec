// The audio manager: the pool rule over three sources, the sound and haptics switches
// (stored and toggled), the add-to-stack count rule in the game scene's subscription
// order, the delayed level-end sound and the event wiring.
#include "AudioFixture.h"
#include "feedback/AudioSetup.h"
#include "feedback/GameSounds.h"
#include "feedback/MusicPlayer.h"
#include "platform/services/Log.h"

#include <gtest/gtest.h>

#include <array>

namespace audiotest {
namespace {

using Clips = AudioManager::Clips;

// The position of a name is the value of its Clips entry. SecondLongClips names the test clips
// from this table and the last test checks BuildAudio's order against it, so a reordering of the
// enum has to be repeated here.
constexpr std::array<const char*, AudioManager::kClipCount> kNames{
    "AddToStack", "Merge", "LevelEnded", "Deposit", "ObstacleFrontCollision", "ReactBack"};

// Clips of one second each, named after their Clips value.
std::vector<std::shared_ptr<const cw::AudioClip>> SecondLongClips() {
    std::vector<std::shared_ptr<const cw::AudioClip>> clips;
    for (const char* name : kNames) {
        // kAudioSampleRate samples are one second, or 100 frames of kStep, which the frame counts
        // in the pool test rely on.
        clips.push_back(std::make_shared<const cw::AudioClip>(
            name, std::vector<std::int16_t>(cw::kAudioSampleRate, 1000)));
    }
    return clips;
}

// An "AudioManager" node with sourceCount sources and the manager holding clips.
std::function<void(cw::Scene&)>
ManagerWith(int sourceCount, std::vector<std::shared_ptr<const cw::AudioClip>> clips) {
    // The clips are captured by value because the scene is built later, in Boot, when the
    // arguments of ManagerWith are gone. The sources go on the node before the manager, so they
    // are there whenever it looks for them; audioClips is filled only once AddComponent has
    // returned.
    return [sourceCount, clips](cw::Scene& scene) {
        cw::Node& node = scene.CreateNode("AudioManager");
        for (int i = 0; i < sourceCount; ++i) {
            node.AddComponent<cw::AudioSource>();
        }
        node.AddComponent<AudioManager>().audioClips = clips;
    };
}

// The screens' counter first, then the audio, as the game scene builds them.
void CounterThenAudio(cw::Scene& scene) {
    // The order of creation is the order of subscription to onObjectStacked: here the count has
    // already gone up when the audio manager reads it.
    scene.CreateNode("Screens").AddComponent<CubeCounter>();
    cubeway::feedback::BuildAudio(scene);
}

// The reverse order, in which the audio manager reads the count before the new cube is added to
// it.
void AudioThenCounter(cw::Scene& scene) {
    cubeway::feedback::BuildAudio(scene);
    scene.CreateNode("Screens").AddComponent<CubeCounter>();
}

// A play looks at the cursor's source and moves on by one if that is busy, without searching
// further for a free one. The cursor itself is not wrapped: after four overlapping plays it is 3,
// which stands for source 3 % 3 = 0.
TEST_F(AudioScene, PoolMovesOnFromABusySourceAndCutsOffTheNextOneIfThatIsBusyToo) {
    build = ManagerWith(3, SecondLongClips());
    Boot();
    AudioManager& manager = Manager();
    const std::vector<cw::AudioSource*> sources = Sources();
    ASSERT_EQ(manager.Sources(), sources);

    manager.Play(Clips::Merge); // source 0 is free: the cursor stays
    EXPECT_EQ(manager.SourceIndex(), 0);
    manager.Play(Clips::Deposit); // source 0 busy: on to source 1
    EXPECT_EQ(manager.SourceIndex(), 1);
    // Puts 0.10 s between the first two sounds and the next two, so that the end times below tell
    // a replaced sound from the one it replaced.
    Steps(10);
    manager.Play(Clips::ReactBack); // source 1 busy: on to source 2
    EXPECT_EQ(manager.SourceIndex(), 2);
    manager.Play(Clips::AddToStack); // source 2 busy, and so is source 0: Merge is cut off
    EXPECT_EQ(manager.SourceIndex(), 3);

    std::vector<cw::VoiceId> voices;
    for (const auto& p : backend->played) {
        voices.push_back(p.voice);
    }
    // Voices in order of play: the fourth play reuses the voice of the first, which shows that it
    // took over source 0.
    EXPECT_EQ(voices, (std::vector<cw::VoiceId>{sources[0]->Voice(), sources[1]->Voice(),
                                                sources[2]->Voice(), sources[0]->Voice()}));
    // A source that has not been given a clip holds null, so it is reported as "(none)" instead of
    // being dereferenced.
    const auto clipOf = [](const cw::AudioSource* source) {
        return source->Clip() ? source->Clip()->Name() : std::string("(none)");
    };
    EXPECT_EQ(clipOf(sources[0]), "AddToStack");
    EXPECT_EQ(clipOf(sources[1]), "Deposit");
    EXPECT_EQ(clipOf(sources[2]), "ReactBack");

    // Merge would have ended at 1.00 s; the sound that replaced it runs to 1.10 s.
    Steps(95);
    // The time is now 0.10 + 0.95 = 1.05 s. Deposit started at 0 and ended at 1.00 s, while
    // AddToStack started at 0.10 s and has 0.05 s left.
    EXPECT_TRUE(sources[0]->IsPlaying());
    EXPECT_FALSE(sources[1]->IsPlaying());
    Steps(5);
    EXPECT_FALSE(sources[0]->IsPlaying());

    // Everything is quiet again: the cursor's source is free, so it is used in place.
    manager.Play(sources[2]->Clip());
    // The cursor stays at 3 because source 0 has finished; it does not go back to 0 when the pool
    // falls quiet.
    EXPECT_EQ(manager.SourceIndex(), 3);
    EXPECT_EQ(backend->played.back().voice, sources[0]->Voice());
    EXPECT_EQ(backend->played.back().clip, "ReactBack");
}

TEST_F(AudioScene, SoundSwitchSetsEverySourcesVolumeAtOnceIncludingPlayingOnes) {
    build = ManagerWith(3, SecondLongClips());
    Boot();
    Manager().Play(Clips::Merge);
    const std::vector<cw::AudioSource*> sources = Sources();
    ASSERT_TRUE(sources[0]->IsPlaying());

    SettingsEvents::onSoundToggle.Raise(false);
    for (const cw::AudioSource* source : sources) {
        // Checked on the source and on the backend's voice, since a volume kept only in the source
        // would not change what is heard.
        EXPECT_EQ(source->Volume(), 0.0f);
        EXPECT_EQ(backend->Volume(source->Voice()), 0.0f);
    }
    EXPECT_TRUE(sources[0]->IsPlaying()); // silenced, not stopped

    SettingsEvents::onSoundToggle.Raise(true);
    for (const cw::AudioSource* source : sources) {
        EXPECT_EQ(source->Volume(), 1.0f);
        EXPECT_EQ(backend->Volume(source->Voice()), 1.0f);
    }
}

TEST_F(AudioScene, HapticSwitchTurnsTheHapticsServiceOnAndOff) {
    build = ManagerWith(3, SecondLongClips());
    Boot();
    SettingsEvents::onHapticToggle.Raise(false);
    EXPECT_FALSE(haptics.Enabled());
    haptics.Play(cw::HapticPattern::Success);
    // The cast is unchecked: it holds as long as the fixture's default-constructed Haptics runs on
    // RecordingHaptics. Giving the fixture another backend means changing this line too.
    EXPECT_TRUE(static_cast<const cw::RecordingHaptics&>(haptics.Backend()).Played().empty());
    SettingsEvents::onHapticToggle.Raise(true);
    EXPECT_TRUE(haptics.Enabled());
}

struct StoredSwitches {
    int sound;
    int haptic;
};

// AudioScene already derives from testing::Test, so only the parameter interface is added; the
// other parameterised fixtures below do the same.
class StartingSwitches : public AudioScene, public testing::WithParamInterface<StoredSwitches> {};

TEST_P(StartingSwitches, AreTakenFromTheModelBeforeTheFirstFrame) {
    const StoredSwitches stored = GetParam();
    // Starts the service in the opposite state to the stored one, so the last check passes only if
    // the switch was really applied. With 1 stored, haptics begin disabled and must end enabled.
    haptics.SetEnabled(stored.haptic != 1);
    build = ManagerWith(3, SecondLongClips());
    Boot(stored.sound, stored.haptic);
    const float volume = stored.sound == 1 ? 1.0f : 0.0f;
    for (const cw::AudioSource* source : Sources()) {
        EXPECT_EQ(source->Volume(), volume);
        EXPECT_EQ(backend->Volume(source->Voice()), volume);
    }
    EXPECT_EQ(haptics.Enabled(), stored.haptic == 1);
}

// The two mixed pairs would expose a manager that reads one switch in place of the other.
INSTANTIATE_TEST_SUITE_P(Stored, StartingSwitches,
                         testing::Values(StoredSwitches{1, 1}, StoredSwitches{0, 0},
                                         StoredSwitches{1, 0}, StoredSwitches{0, 1}));

struct CountCase {
    const char* name;
    void (*build)(cw::Scene&);
    // Per stacked cube of a run: whether AddToStack was played.
    std::vector<bool> sounded;
};

class CountRule : public AudioScene, public testing::WithParamInterface<CountCase> {};

// The results fit a sound for a count above 1. With the counter first, the manager reads 1, 2, 3,
// 4 and only the first cube is silent; with the audio first it reads 0, 1, 2, 3 and the first two
// are.
TEST_P(CountRule, FollowsTheCubeCountAsTheScreensLeaveIt) {
    build = GetParam().build;
    Boot();
    for (int run = 0; run < 2; ++run) {
        // Without the reset, the second run would go on from 4 and its first cube would sound.
        TheModel().inGameCollection.cubeCount = 0; // the screens reset it at a level's start
        std::vector<bool> sounded;
        for (std::size_t cube = 0; cube < GetParam().sounded.size(); ++cube) {
            // Leaves only this cube's plays in the record, so the comparison below is true for
            // exactly one AddToStack.
            backend->played.clear();
            EventManager::ObjectStacked(Cube());
            sounded.push_back(backend->Clips() == std::vector<std::string>{"AddToStack"});
        }
        EXPECT_EQ(sounded, GetParam().sounded) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CountRule,
    testing::Values(
        // The game scene's order: the first cube of every run is silent.
        CountCase{"ScreensFirst", &CounterThenAudio, {false, true, true, true}},
        // The count read before the increase: the second cube is silent too.
        CountCase{"AudioFirst", &AudioThenCounter, {false, false, true, true}}),
    [](const testing::TestParamInfo<CountCase>& tested) { return tested.param.name; });

TEST_F(AudioScene, WithoutAGameManagerTheSwitchesKeepTheirDefaultsAndCubesAreSilent) {
    // Must exist before Boot, as the warning is logged while the scene starts.
    cw::LogCapture log;
    build = ManagerWith(3, SecondLongClips());
    // Both switches are stored as off, yet the volume stays 1: without the player model the stored
    // values do not reach the manager. The scene has no CubeCounter, because that one dereferences
    // the game manager's instance.
    Boot(0, 0, false);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "no player model"), 1);
    EXPECT_EQ(Sources()[0]->Volume(), 1.0f);
    EventManager::ObjectStacked(Cube());
    EXPECT_TRUE(backend->played.empty());
}

struct LevelEndCase {
    std::int32_t k;
    std::uint64_t samples;
};

class LevelEndDelay : public AudioScene, public testing::WithParamInterface<LevelEndCase> {};

TEST_P(LevelEndDelay, ReachesTheSourceInSamplesAndTheSoundStartsThatLate) {
    build = &CounterThenAudio;
    Boot();
    // No frame runs between this reading and the event, so the recorded play must carry the same
    // time.
    const cw::Ticks raisedAt = world->GetTime().UnscaledNowTicks();
    EventManager::LevelEnded(GetParam().k);

    ASSERT_EQ(backend->played.size(), 1u);
    EXPECT_EQ(backend->played[0].clip, "LevelEnded");
    EXPECT_EQ(backend->played[0].delay, GetParam().samples);
    EXPECT_EQ(backend->played[0].at, raisedAt);

    // The headless state, frame by frame: quiet during the delay, then for the clip's
    // length.
    const cw::AudioSource& source = *Sources()[0];
    const std::uint64_t length = source.Clip()->SampleCount();
    // The division rounds down, so the two extra frames take the loop past the end of the clip and
    // the return to silence is checked as well.
    const std::uint64_t lastFrame = (GetParam().samples + length) / kSamplesPerStep + 2;
    for (std::uint64_t frame = 0; frame <= lastFrame; ++frame) {
        const std::uint64_t at = frame * kSamplesPerStep;
        // The start is included and the end is not. For degree 11, frame 374 is at 374 x 441 =
        // 164,934 samples and is the first one that plays.
        const bool expected = at >= GetParam().samples && at < GetParam().samples + length;
        ASSERT_EQ(source.IsPlaying(), expected) << "frame " << frame;
        Steps(1);
    }
}

// k x 0.34 s x 44,100: degree 11 starts 3.74 s (374 frames of 0.01 s) later.
INSTANTIATE_TEST_SUITE_P(Degrees, LevelEndDelay,
                         testing::Values(LevelEndCase{11, 164934}, LevelEndCase{1, 14994},
                                         LevelEndCase{5, 74970}));

// raise is a plain function pointer, so the lambdas below must not capture. Those for events
// without a cube ignore the argument.
struct Wiring {
    const char* name;
    void (*raise)(qv::tarn::globalDefines::StackObject& cube);
    const char* clip;
};

class EventWiring : public AudioScene, public testing::WithParamInterface<Wiring> {};

// No frame is stepped after the event, so the play has to happen inside the raise itself.
TEST_P(EventWiring, EachGameEventPlaysItsClipAtOnce) {
    build = &CounterThenAudio;
    Boot();
    GetParam().raise(Cube());
    ASSERT_EQ(backend->Clips(), std::vector<std::string>{GetParam().clip});
    EXPECT_EQ(backend->played[0].delay, 0u);
    EXPECT_TRUE(Sources()[0]->IsPlaying());
}

// At namespace scope so that the Merge lambda can use it without a capture, which would stop its
// conversion to a function pointer.
StackList emptyList;

INSTANTIATE_TEST_SUITE_P(
    Events, EventWiring,
    testing::Values(
        Wiring{"Merge", [](auto&) { EventManager::StackMergeCompleted(emptyList); }, "Merge"},
        Wiring{"Deposit", [](auto& cube) { EventManager::ObjectDeposited(cube); }, "Deposit"},
        Wiring{"FrontCollision", [](auto& cube) { EventManager::StackFrontCollision(cube); },
               "ObstacleFrontCollision"},
        Wiring{"Corrupted", [](auto& cube) { EventManager::StackCorrupted(cube); },
               "ObstacleFrontCollision"},
        Wiring{"ReactBack", [](auto&) { EventManager::ReactBack(); }, "ReactBack"}),
    [](const testing::TestParamInfo<Wiring>& tested) { return tested.param.name; });

// Two settings events and seven game events make the nine. Counting per subscriber leaves out the
// other components of the scene.
TEST_F(AudioScene, DeactivationRemovesAllNineSubscriptions) {
    build = &CounterThenAudio;
    Boot();
    AudioManager& manager = Manager();
    const auto counts = [&manager] {
        return std::vector<std::size_t>{SettingsEvents::onSoundToggle.CountOf(&manager),
                                        SettingsEvents::onHapticToggle.CountOf(&manager),
                                        EventManager::onObjectStacked.CountOf(&manager),
                                        EventManager::onStackMergeCompleted.CountOf(&manager),
                                        EventManager::onLevelEnded.CountOf(&manager),
                                        EventManager::onObjectDeposited.CountOf(&manager),
                                        EventManager::onStackFrontCollision.CountOf(&manager),
                                        EventManager::onStackCorrupted.CountOf(&manager),
                                        EventManager::onReactBack.CountOf(&manager)};
    };
    // Exactly one each: a double subscription would play a sound twice and fail here.
    EXPECT_EQ(counts(), std::vector<std::size_t>(9, 1));
    manager.GetNode().SetActive(false);
    EXPECT_EQ(counts(), std::vector<std::size_t>(9, 0));
    EventManager::ReactBack();
    EXPECT_TRUE(backend->played.empty());
}

struct Incomplete {
    const char* name;
    int sources;
    std::vector<std::shared_ptr<const cw::AudioClip>> clips;
    const char* error;
};

// With keepSlot the list keeps its length and has a null at index. Without it, the list is cut
// from index to its end, not just at that one entry: Without(5, false) leaves clips 0 to 4.
std::vector<std::shared_ptr<const cw::AudioClip>> Without(std::size_t index, bool keepSlot) {
    auto clips = SecondLongClips();
    if (keepSlot) {
        clips[index] = nullptr;
    } else {
        clips.erase(clips.begin() + static_cast<std::ptrdiff_t>(index), clips.end());
    }
    return clips;
}

class IncompleteManager : public AudioScene, public testing::WithParamInterface<Incomplete> {};

// One missing part silences the whole manager: in the FiveClips case Deposit is present and still
// does not play. The calls cover a play by value, one with a delay, one with a clip passed
// directly and one through an event.
TEST_P(IncompleteManager, LogsWhatIsMissingAndPlaysNothing) {
    cw::LogCapture log;
    build = ManagerWith(GetParam().sources, GetParam().clips);
    Boot();
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, GetParam().error), 1);
    AudioManager& manager = Manager();
    manager.Play(Clips::Deposit);
    manager.Play(Clips::LevelEnded, 1.0f);
    manager.Play(SecondLongClips()[0]);
    EventManager::ReactBack();
    EXPECT_TRUE(backend->played.empty());
}

// The semicolon after "lacks Merge" pins the end of the list of missing names, which are separated
// by commas, so a message naming further clips would not match.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncompleteManager,
    testing::Values(Incomplete{"NoSource", 0, SecondLongClips(), "no AudioSource on its node"},
                    Incomplete{"FiveClips", 3, Without(5, false), "audioClips lacks ReactBack"},
                    Incomplete{"NoClips", 3, {}, "lacks AddToStack, Merge, LevelEnded"},
                    Incomplete{"EmptySlot", 3, Without(1, true), "audioClips lacks Merge;"}),
    [](const testing::TestParamInfo<Incomplete>& tested) { return tested.param.name; });

TEST_F(AudioScene, BuildAudioMakesThePoolTheSixClipsAndTheMusicPlayer) {
    build = &cubeway::feedback::BuildAudio;
    Boot();
    const std::vector<cw::AudioSource*> sources = Sources();
    EXPECT_EQ(sources.size(), static_cast<std::size_t>(cubeway::feedback::kAudioSourceCount));
    // The line above follows the constant; this one fixes its value, so changing the pool size has
    // to be a deliberate step here too.
    EXPECT_EQ(sources.size(), 3u);
    const AudioManager& manager = Manager();
    ASSERT_EQ(manager.audioClips.size(), AudioManager::kClipCount);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // Stops at an empty slot before its name is read. The index matters as much as the name,
        // since Play finds a clip by its Clips value.
        ASSERT_TRUE(manager.audioClips[i]);
        EXPECT_EQ(manager.audioClips[i]->Name(), kNames[i]);
    }
    const MusicPlayer* music = Find("MusicPlayer").GetComponent<MusicPlayer>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->music, cubeway::feedback::SharedGameSounds().music);
}

} // namespace
} // namespace audiotest
