/*
 * Turns a list of tones into 16-bit samples. Add collects tones, and Render gives the clip its
 * length plus a function that later calls Mix. Mix runs each tone through oscillator, filter and
 * envelope, sums them in doubles and scales the sum by its loudest sample, so a tone's gain sets
 * its share of the mix, not its final level. SampleCount sizes both clip and mix, so the two
 * agree.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cw {
namespace {

constexpr double kRate = static_cast<double>(kAudioSampleRate);
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Softens the step of a square wave at a phase wrap (a band-limited edge), which keeps
// high notes free of the harsh aliasing of a naive square.
double PolyBlep(double t, double dt) {
    // t is the phase (0..1) and dt the phase step per sample. The correction nears +1 just before
    // the wrap, is -1 on it and fades to 0 one step away, so the jump from -1 to 1 passes through
    // 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A small xorshift generator for noise: the synthesizer must not touch the game's
// random generator, and its clips must come out the same on every start.
class Noise {
public:
    // Xorshift maps state 0 to itself, so a zero seed would give a constant.
    explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

double Oscillator(const Tone& tone, double phase, double dt, Noise& noise) {
    switch (tone.wave) {
    case Waveform::Sine:
        return std::sin(kTwoPi * phase);
    case Waveform::Triangle:
        return 1.0 - 4.0 * std::abs(phase - 0.5);
    case Waveform::Square: {
        const double duty = std::clamp(static_cast<double>(tone.duty), 0.01, 0.99);
        double value = phase < duty ? 1.0 : -1.0;
        value += PolyBlep(phase, dt);
        // The shift by duty puts the falling edge on a wrap: at phase == duty the argument is 0
        // and the value is -1 + 1 = 0.
        value -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
        return value;
    }
    case Waveform::Noise:
        return noise.Next();
    }
    return 0.0;
}

} // namespace

float Envelope::At(float t, float hold) const {
    if (t < 0.0f) {
        return 0.0f;
    }
    // The level while the note is held: a linear attack, then a curved fall to sustain.
    const auto gate = [this](float s) {
        if (attack > 0.0f && s < attack) {
            return s / attack;
        }
        const float d = s - std::max(attack, 0.0f);
        if (decay > 0.0f && d < decay) {
            const float x = 1.0f - d / decay;
            return sustain + (1.0f - sustain) * x * x;
        }
        return sustain;
    };
    if (t < hold) {
        return gate(t);
    }
    if (release <= 0.0f || t >= hold + release) {
        return 0.0f;
    }
    const float x = 1.0f - (t - hold) / release;
    // The fall starts from the level reached at hold, so a note released in mid-attack does not
    // jump. With the default envelope, hold 0.1 and t 0.15, x is 0.5 and the level 0.7 * 0.25 =
    // 0.175.
    return gate(hold) * x * x;
}

Synth& Synth::Add(const Tone& tone) {
    tones_.push_back(tone);
    return *this;
}

std::size_t Synth::SampleCount(double length) const {
    double end = length;
    if (end <= 0.0) {
        for (const Tone& tone : tones_) {
            end = std::max(end, static_cast<double>(tone.start) + tone.Length());
        }
    }
    return static_cast<std::size_t>(std::llround(end * kRate));
}

AudioClip Synth::Render(std::string name, double length, float peak, bool loop) const {
    // The clip mixes from a copy, so it can outlive this synthesizer and ignores tones added
    // later.
    return AudioClip(std::move(name), SampleCount(length),
                     [synth = *this, length, peak, loop] { return synth.Mix(length, peak, loop); });
}

std::vector<std::int16_t> Synth::Mix(double length, float peak, bool loop) const {
    const std::size_t total = SampleCount(length);
    std::vector<double> mix(total, 0.0);

    for (std::size_t index = 0; index < tones_.size() && total > 0; ++index) {
        const Tone& tone = tones_[index];
        // The seed depends on the tone's index, so reordering tones changes their noise.
        Noise noise(seed_ * 2654435761u + static_cast<std::uint32_t>(index) * 40503u + 1u);
        const auto first = static_cast<std::int64_t>(std::llround(tone.start * kRate));
        const auto count = static_cast<std::int64_t>(std::ceil(tone.Length() * kRate));
        // The glide is linear in log frequency: from 440 to 880 Hz it passes about 622 Hz halfway.
        // A sweep of 0 keeps the pitch.
        const double sweep = tone.endFrequency > 0.0f && tone.frequency > 0.0f
                                 ? std::log(static_cast<double>(tone.endFrequency) /
                                            static_cast<double>(tone.frequency))
                                 : 0.0;
        const double filter =
            tone.lowPass > 0.0f ? 1.0 - std::exp(-kTwoPi * tone.lowPass / kRate) : 1.0;
        // Phase is accumulated step by step, since computing it from t times a changing frequency
        // would make the pitch wrong.
        double phase = 0.0;
        double filtered = 0.0;
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t at = first + i;
            // With total 100, position 105 lands on 5 when looping; a tone longer than the clip
            // adds to the same samples again.
            if (loop) {
                at %= static_cast<std::int64_t>(total);
            } else if (at >= static_cast<std::int64_t>(total)) {
                break;
            }
            const double t = static_cast<double>(i) / kRate;
            const double progress = static_cast<double>(i) / static_cast<double>(count);
            double frequency = tone.frequency * std::exp(sweep * progress);
            if (tone.vibratoDepth > 0.0f) {
                frequency *= 1.0 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * t);
            }
            const double dt = std::min(frequency / kRate, 0.5);
            const double raw = Oscillator(tone, phase, dt, noise);
            filtered += filter * (raw - filtered);
            const double level = tone.envelope.At(static_cast<float>(t), tone.hold);
            if (at >= 0) {
                mix[static_cast<std::size_t>(at)] += filtered * level * tone.gain;
            }
            phase += dt;
            phase -= std::floor(phase);
        }
    }

    double loudest = 0.0;
    for (const double s : mix) {
        loudest = std::max(loudest, std::abs(s));
    }
    // A silent mix gets scale 0, which avoids dividing by zero. With loudest 2.0 and peak 0.8 the
    // scale is about 13106.8, and the loudest sample becomes 26214.
    const double scale =
        loudest > 0.0 ? std::clamp(static_cast<double>(peak), 0.0, 1.0) * 32767.0 / loudest : 0.0;
    std::vector<std::int16_t> samples(total);
    for (std::size_t i = 0; i < total; ++i) {
        samples[i] =
            static_cast<std::int16_t>(std::clamp(std::lround(mix[i] * scale), -32767L, 32767L));
    }
    return samples;
}

float Synth::NoteFrequency(int midiNote) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

} // namespace cw
