#pragma once

// A small synthesizer for the game's sound effects and music: tones from four
// oscillators (sine, triangle, square, noise), each shaped by an ADSR envelope, with an
// optional pitch sweep, vibrato and low-pass filter, mixed and normalised into a clip.
// Rendering is deterministic: the same tones always give the same samples.
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cw {

// The shape of an oscillator.
enum class Waveform { Sine, Triangle, Square, Noise };

// Attack, decay and release times in seconds; sustain is a level 0..1.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.1f;

    // The level t seconds after note-on of a note released hold seconds after note-on;
    // it reaches 0 at hold + release and stays there.
    float At(float t, float hold) const;
};

// One note of a clip.
struct Tone {
    Waveform wave = Waveform::Sine;
    // Note-on, seconds from the clip's start.
    float start = 0.0f;
    // Seconds from note-on to the start of the release.
    float hold = 0.1f;
    // Pitch at note-on in Hz.
    float frequency = 440.0f;
    // Pitch at the end of the release in Hz, reached by an exponential glide (0: none).
    float endFrequency = 0.0f;
    // Loudness before normalising.
    float gain = 1.0f;
    Envelope envelope;
    // Share of each period a square wave spends high (0..1).
    float duty = 0.5f;
    // Vibrato: rate in Hz and depth as a fraction of the pitch (0: none).
    float vibratoRate = 0.0f;
    float vibratoDepth = 0.0f;
    // Cut-off of a one-pole low-pass filter in Hz (0: unfiltered).
    float lowPass = 0.0f;

    // Seconds from note-on until the tone is silent.
    float Length() const { return hold + envelope.release; }
};

class Synth {
public:
    // seed picks the noise; equal seeds give equal clips.
    explicit Synth(std::uint32_t seed = 1) : seed_(seed) {}

    // Adds a tone to the mix.
    Synth& Add(const Tone& tone);
    // The tones added so far.
    const std::vector<Tone>& Tones() const { return tones_; }

    // Mixes the tones into a clip of length seconds (0: up to the end of the last tone),
    // normalised so that the loudest sample is peak (0..1) of full scale. With loop, sound
    // that runs past the end continues from the start, so the clip repeats without a seam.
    // The clip knows its length at once; its samples are mixed on their first read.
    AudioClip Render(std::string name, double length = 0.0, float peak = 0.8f,
                     bool loop = false) const;

    // The pitch in Hz of a MIDI note number (69 = A4 = 440 Hz).
    static float NoteFrequency(int midiNote);

private:
    // Number of samples of a clip of length seconds (0: up to the end of the last tone).
    std::size_t SampleCount(double length) const;
    // Mixes the samples as Render describes.
    std::vector<std::int16_t> Mix(double length, float peak, bool loop) const;

    std::uint32_t seed_;
    std::vector<Tone> tones_;
};

} // namespace cw
