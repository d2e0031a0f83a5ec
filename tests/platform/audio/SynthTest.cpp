// The synthesizer: envelopes reach their levels and fall silent, renders have the length
// asked for, are normalised without clipping, wrap a loop's tail to its start, and
// sweeps move the pitch the way they are told.
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using cw::Envelope;
using cw::Synth;
using cw::Tone;
using cw::Waveform;

int Peak(const cw::AudioClip& clip, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int peak = 0;
    const auto& s = clip.Samples();
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    }
    return peak;
}

// Sign changes per second between two sample positions: twice the pitch of a tone.
double Crossings(const cw::AudioClip& clip, std::size_t from, std::size_t to) {
    const auto& s = clip.Samples();
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        count += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
    }
    return count * static_cast<double>(cw::kAudioSampleRate) / static_cast<double>(to - from);
}

Tone Held(Waveform wave, float frequency, float start, float hold) {
    Tone tone;
    tone.wave = wave;
    tone.frequency = frequency;
    tone.start = start;
    tone.hold = hold;
    tone.envelope = {0.01f, 0.05f, 0.5f, 0.1f};
    return tone;
}

TEST(Envelope, RisesToFullFallsToSustainAndReleasesToSilence) {
    const Envelope e{0.1f, 0.2f, 0.5f, 0.4f};
    EXPECT_NEAR(e.At(0.0f, 1.0f), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(e.At(0.05f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(e.At(0.1f, 1.0f), 1.0f);
    EXPECT_GT(e.At(0.2f, 1.0f), 0.5f);
    EXPECT_LT(e.At(0.2f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(e.At(0.6f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(e.At(1.0f, 1.0f), 0.5f);
    EXPECT_LT(e.At(1.2f, 1.0f), 0.5f);
    EXPECT_NEAR(e.At(1.4f, 1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(e.At(5.0f, 1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(e.At(-1.0f, 1.0f), 0.0f, 1e-6f);
}

TEST(Envelope, AReleaseDuringTheAttackStartsFromTheLevelReached) {
    const Envelope e{0.1f, 0.2f, 0.5f, 0.4f};
    // Released at 0.05 s, half way up the attack: no jump to full level.
    EXPECT_NEAR(e.At(0.0501f, 0.05f), 0.5f, 0.01f);
    EXPECT_NEAR(e.At(0.45f, 0.05f), 0.0f, 1e-6f);
}

TEST(Synth, ClipLastsUntilTheLastToneIsSilentOrTheLengthAsked) {
    Synth synth;
    synth.Add(Held(Waveform::Sine, 440.0f, 0.0f, 0.2f));
    synth.Add(Held(Waveform::Triangle, 660.0f, 0.25f, 0.15f));
    const cw::AudioClip natural = synth.Render("n");
    EXPECT_NEAR(natural.LengthSeconds(), 0.5, 1e-4);
    EXPECT_EQ(natural.Name(), "n");
    const cw::AudioClip cut = synth.Render("c", 0.3);
    EXPECT_EQ(cut.SampleCount(), 13230u);
}

class EveryWaveform : public testing::TestWithParam<Waveform> {};

TEST_P(EveryWaveform, IsNormalisedToThePeakAskedWithoutClipping) {
    Synth synth(7);
    Tone loud = Held(GetParam(), 300.0f, 0.0f, 0.3f);
    loud.gain = 40.0f; // far above full scale before normalising
    synth.Add(loud);
    synth.Add(Held(GetParam(), 450.0f, 0.1f, 0.3f));
    const cw::AudioClip clip = synth.Render("w", 0.0, 0.5f);
    EXPECT_NEAR(Peak(clip), 16384, 2);
    // Silent at both ends: the envelope starts at 0 and releases to 0 (no click).
    EXPECT_LT(std::abs(clip.Samples().front()), 200);
    EXPECT_LT(std::abs(clip.Samples().back()), 200);
}

INSTANTIATE_TEST_SUITE_P(Waveforms, EveryWaveform,
                         testing::Values(Waveform::Sine, Waveform::Triangle, Waveform::Square,
                                         Waveform::Noise));

TEST(Synth, RendersTheSamePCMEveryTimeAndANewSeedChangesTheNoise) {
    const auto render = [](std::uint32_t seed) {
        Synth synth(seed);
        synth.Add(Held(Waveform::Noise, 0.0f, 0.0f, 0.1f));
        return synth.Render("noise").Samples();
    };
    EXPECT_EQ(render(3), render(3));
    EXPECT_NE(render(3), render(4));
}

TEST(Synth, ToneHasThePitchAskedAndASweepEndsAtItsTarget) {
    Synth steady;
    steady.Add(Held(Waveform::Sine, 1000.0f, 0.0f, 1.0f));
    const cw::AudioClip flat = steady.Render("flat");
    EXPECT_NEAR(Crossings(flat, 4410, 39690), 2000.0, 10.0);

    Synth sweeping;
    Tone down = Held(Waveform::Sine, 1600.0f, 0.0f, 1.9f);
    down.endFrequency = 400.0f;
    sweeping.Add(down);
    const cw::AudioClip glide = sweeping.Render("glide");
    const std::size_t n = glide.Samples().size();
    // Exponential glide: two octaves over the tone, so one octave per half.
    EXPECT_NEAR(Crossings(glide, 0, n / 20), 2.0 * 1600.0, 200.0);
    EXPECT_NEAR(Crossings(glide, n - n / 20, n), 2.0 * 400.0, 60.0);
}

TEST(Synth, LowPassTakesTheEdgeOffASquare) {
    const auto highEnergy = [](float cutoff) {
        Synth synth;
        Tone tone = Held(Waveform::Square, 220.0f, 0.0f, 0.3f);
        tone.lowPass = cutoff;
        synth.Add(tone);
        const cw::AudioClip clip = synth.Render("sq");
        // Mean squared step between neighbouring samples, relative to the peak: large
        // for sharp edges, small for smooth ones.
        double steps = 0.0;
        const auto& s = clip.Samples();
        const double peak = Peak(clip);
        for (std::size_t i = 1; i < s.size(); ++i) {
            const double step = (s[i] - s[i - 1]) / peak;
            steps += step * step;
        }
        return steps / static_cast<double>(s.size());
    };
    EXPECT_LT(highEnergy(500.0f), highEnergy(0.0f) * 0.2);
}

TEST(Synth, ALoopWrapsATailPastTheEndToTheStartWithoutASeam) {
    Synth synth;
    // Still sounding at the loop's end; its last 0.2 s belong at the start.
    synth.Add(Held(Waveform::Sine, 441.0f, 0.8f, 0.3f));
    const cw::AudioClip loop = synth.Render("loop", 1.0, 0.8f, true);
    const cw::AudioClip cut = synth.Render("cut", 1.0, 0.8f, false);
    ASSERT_EQ(loop.SampleCount(), 44100u);

    EXPECT_GT(Peak(loop, 0, 4410), 5000);
    EXPECT_EQ(Peak(cut, 0, 4410), 0);
    // The step across the seam is no bigger than the tone's own steps.
    int largestStep = 0;
    const auto& s = loop.Samples();
    for (std::size_t i = 1; i < s.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    }
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    EXPECT_GT(std::abs(cut.Samples().back()), largestStep);
}

TEST(Synth, NothingToRenderGivesSilenceOfTheLengthAsked) {
    const Synth synth;
    const cw::AudioClip clip = synth.Render("empty", 0.5);
    EXPECT_EQ(clip.SampleCount(), 22050u);
    EXPECT_EQ(Peak(clip), 0);
    EXPECT_EQ(synth.Render("none").SampleCount(), 0u);
}

TEST(Synth, NoteNumbersGiveEqualTemperedPitches) {
    EXPECT_FLOAT_EQ(Synth::NoteFrequency(69), 440.0f);
    EXPECT_FLOAT_EQ(Synth::NoteFrequency(81), 880.0f);
    EXPECT_NEAR(Synth::NoteFrequency(60), 261.63f, 0.01f);
}

} // namespace

namespace {

// A clip knows its length before any sample is mixed (a run without a sound device needs
// only that), and reading the samples later gives exactly that many.
TEST(SynthLazy, TheLengthIsKnownAtOnceAndTheSamplesMatchIt) {
    cw::Synth synth(3);
    cw::Tone tone;
    tone.hold = 0.2f;
    tone.frequency = 440.0f;
    tone.envelope = {0.01f, 0.05f, 0.5f, 0.1f};
    synth.Add(tone);
    const cw::AudioClip clip = synth.Render("lazy");
    EXPECT_EQ(clip.SampleCount(), 13230u); // 0.3 s at 44,100
    EXPECT_EQ(clip.Samples().size(), clip.SampleCount());
    EXPECT_NE(*std::max_element(clip.Samples().begin(), clip.Samples().end()), 0);
}

} // namespace
