// The game's synthesized clips: each effect is short, audible, unclipped and free of
// clicks at its ends, and moves in pitch the way its moment asks (chimes and fanfare
// rise, the bounce falls, the thud stays low); the music is a seamless 8-16 s loop
// without gaps.
#include "feedback/GameSounds.h"
#include "feedback/AudioManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

using Clips = AudioManager::Clips;

// The enumerator's value is the index, so the effects have to stand in the order of
// AudioManager::Clips. With at(), a clip that has no entry throws and fails its test instead of
// reading past the end.
const cw::AudioClip& Effect(Clips clip) {
    return *cubeway::feedback::SharedGameSounds().effects.at(static_cast<std::size_t>(clip));
}

// Rounds down to a whole sample. Windows built from it are half-open, from At(from) up to but not
// including At(to), and must lie inside the clip because the helpers below index the samples
// unchecked.
std::size_t At(double seconds) {
    return static_cast<std::size_t>(seconds * cw::kAudioSampleRate);
}

// An empty clip gives 0. A sample of -32768 counts as 32768, so a limit of below 32767 rules out
// both ends of the 16-bit range.
int Peak(const cw::AudioClip& clip) {
    int peak = 0;
    for (const std::int16_t s : clip.Samples()) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

// Takes sample indices, not seconds. The range must hold at least one sample: an empty one divides
// 0 by 0, and the resulting NaN fails any comparison it is used in.
double Rms(const cw::AudioClip& clip, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(clip.Samples()[i]) * clip.Samples()[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Power at one frequency over a window (Goertzel).
double PowerAt(const cw::AudioClip& clip, double frequency, double from, double to) {
    // The angle the tested frequency turns through in one sample.
    const double w = 2.0 * std::numbers::pi * frequency / cw::kAudioSampleRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    // A resonator tuned to that angle: each step feeds back the last two states, so a tone at the
    // frequency builds up while others stay small.
    for (std::size_t i = At(from); i < At(to); ++i) {
        const double s = clip.Samples()[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // The last two states give the power whatever the tone's phase. It is not divided by the
    // window's length, so only results over equally long windows can be compared.
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Sign changes per second over a window: about twice the main pitch.
double Crossings(const cw::AudioClip& clip, double from, double to) {
    const auto& s = clip.Samples();
    int count = 0;
    // Starts one sample in, so that the pair compared never reaches back before the window. Zero
    // counts as positive, so digital silence has no crossings; a 440 Hz sine has about 880 a
    // second.
    for (std::size_t i = At(from) + 1; i < At(to); ++i) {
        count += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
    }
    return count / (to - from);
}

// The lengths are inclusive bounds in seconds. The name serves twice, as the clip name expected
// and as the test's suffix, so it must be unique and hold only characters GoogleTest accepts
// there.
struct Shape {
    Clips clip;
    const char* name;
    double shortest;
    double longest;
};

class EveryEffect : public testing::TestWithParam<Shape> {};

TEST_P(EveryEffect, IsShortAudibleUnclippedAndStartsAndEndsInSilence) {
    const cw::AudioClip& clip = Effect(GetParam().clip);
    EXPECT_EQ(clip.Name(), GetParam().name);
    EXPECT_GE(clip.LengthSeconds(), GetParam().shortest);
    EXPECT_LE(clip.LengthSeconds(), GetParam().longest);
    // Normalised below full scale: loud, with headroom, never clipped.
    EXPECT_GT(Peak(clip), 24000);
    EXPECT_LT(Peak(clip), 32767);
    // Taken over the whole clip, so one loud spike in near silence does not pass as audible.
    EXPECT_GT(Rms(clip, 0, clip.Samples().size()), 2000.0);
    // 500 is about 1.5% of full scale; a larger jump from or to silence would be heard as a click.
    EXPECT_LT(std::abs(clip.Samples().front()), 500);
    EXPECT_LT(std::abs(clip.Samples().back()), 500);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EveryEffect,
    testing::Values(Shape{Clips::AddToStack, "AddToStack", 0.05, 0.25},
                    Shape{Clips::Merge, "Merge", 0.25, 0.8},
                    Shape{Clips::LevelEnded, "LevelEnded", 1.0, 2.0},
                    Shape{Clips::Deposit, "Deposit", 0.2, 0.6},
                    Shape{Clips::ObstacleFrontCollision, "ObstacleFrontCollision", 0.1, 0.5},
                    Shape{Clips::ReactBack, "ReactBack", 0.2, 0.6}),
    [](const testing::TestParamInfo<Shape>& tested) { return tested.param.name; });

// Two notes and two windows in seconds: the low note must dominate the early window and the high
// note the late one.
struct Rise {
    Clips clip;
    const char* name;
    int lowNote;
    int highNote;
    double earlyFrom, earlyTo, lateFrom, lateTo;
};

class RisingEffect : public testing::TestWithParam<Rise> {};

TEST_P(RisingEffect, MovesFromItsLowNoteToItsHighNote) {
    const Rise r = GetParam();
    const cw::AudioClip& clip = Effect(r.clip);
    const double low = cw::Synth::NoteFrequency(r.lowNote);
    const double high = cw::Synth::NoteFrequency(r.highNote);
    // Both powers come from the same window, so its length cancels out. Ten times is 10 dB, and a
    // clip sounding both notes equally throughout fails both checks.
    EXPECT_GT(PowerAt(clip, low, r.earlyFrom, r.earlyTo),
              10.0 * PowerAt(clip, high, r.earlyFrom, r.earlyTo));
    EXPECT_GT(PowerAt(clip, high, r.lateFrom, r.lateTo),
              10.0 * PowerAt(clip, low, r.lateFrom, r.lateTo));
}

INSTANTIATE_TEST_SUITE_P(
    Effects, RisingEffect,
    testing::Values(Rise{Clips::Merge, "Merge", 76, 83, 0.01, 0.08, 0.25, 0.35},
                    Rise{Clips::Deposit, "Deposit", 83, 88, 0.01, 0.06, 0.15, 0.3},
                    Rise{Clips::LevelEnded, "LevelEnded", 72, 84, 0.01, 0.1, 0.34, 0.43}),
    [](const testing::TestParamInfo<Rise>& tested) { return tested.param.name; });

TEST(GameSounds, TheBounceFallsInPitch) {
    const cw::AudioClip& clip = Effect(Clips::ReactBack);
    // Pitch must fall by more than an octave. In a window of 0.05 s, one crossing more or less
    // changes the rate by 20 a second.
    EXPECT_GT(Crossings(clip, 0.0, 0.05), 2.0 * Crossings(clip, 0.25, 0.3));
}

TEST(GameSounds, TheThudIsLowAndThePickUpIsBright) {
    const cw::AudioClip& thud = Effect(Clips::ObstacleFrontCollision);
    const cw::AudioClip& blip = Effect(Clips::AddToStack);
    // By the two-crossings-a-cycle rule, this is a main pitch below about 300 Hz, and the
    // pick-up's limit is one above about 750 Hz.
    EXPECT_LT(Crossings(thud, 0.0, thud.LengthSeconds()), 600.0);
    EXPECT_GT(Crossings(blip, 0.0, 0.06), 1500.0);
}

TEST(GameSounds, TheMusicIsAnEightToSixteenSecondLoopWithNoGapAndNoSeam) {
    const cw::AudioClip& music = *cubeway::feedback::SharedGameSounds().music;
    EXPECT_EQ(music.Name(), "Music");
    EXPECT_GE(music.LengthSeconds(), 8.0);
    EXPECT_LE(music.LengthSeconds(), 16.0);
    EXPECT_LT(Peak(music), 32767);

    const auto& s = music.Samples();
    const double overall = Rms(music, 0, s.size());
    EXPECT_GT(overall, 1000.0);
    // Only whole half seconds are measured: a loop of 8.3 s is checked up to 8.0 s.
    for (double t = 0.0; t + 0.5 <= music.LengthSeconds(); t += 0.5) {
        EXPECT_GT(Rms(music, At(t), At(t + 0.5)), overall * 0.3) << "quiet half second at " << t;
    }

    // The step from the last sample back to the first is an ordinary one.
    std::vector<int> steps;
    for (std::size_t i = 1; i < s.size(); ++i) {
        steps.push_back(std::abs(s[i] - s[i - 1]));
    }
    std::nth_element(steps.begin(),
                     steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100),
                     steps.end());
    // Only this position is sure to hold its sorted value after nth_element, so the index must
    // match the one above. With 1000 steps it is 990, and 990 others are no larger.
    const int typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(s.front() - s.back()), typical);
}

TEST(GameSounds, AreTheSameOnEveryStart) {
    // A second, separate synthesis, compared sample for sample with the shared set, so any
    // unseeded randomness in a clip would show here.
    const cubeway::feedback::GameSounds again = cubeway::feedback::MakeGameSounds();
    const cubeway::feedback::GameSounds& shared = cubeway::feedback::SharedGameSounds();
    ASSERT_EQ(again.effects.size(), shared.effects.size());
    for (std::size_t i = 0; i < again.effects.size(); ++i) {
        EXPECT_EQ(again.effects[i]->Samples(), shared.effects[i]->Samples()) << i;
    }
    EXPECT_EQ(again.music->Samples(), shared.music->Samples());
}

} // namespace
