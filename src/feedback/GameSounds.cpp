#include "feedback/GameSounds.h"

#include "feedback/AudioManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

#include <array>

namespace cubeway::feedback {
namespace {

using cw::Envelope;
using cw::Synth;
using cw::Tone;
using cw::Waveform;

// Loudest sample of an effect and of the music, as a share of full scale: the music sits
// under the effects.
constexpr float kEffectPeak = 0.8f;
constexpr float kMusicPeak = 0.55f;
// One beat of the music at 140 beats a minute: exactly 18,900 samples.
constexpr double kBeat = 60.0 / 140.0;

float Note(int midi) {
    return Synth::NoteFrequency(midi);
}

Tone Make(Waveform wave, float start, float hold, float frequency, float gain, Envelope envelope) {
    Tone tone;
    tone.wave = wave;
    tone.start = start;
    tone.hold = hold;
    tone.frequency = frequency;
    tone.gain = gain;
    tone.envelope = envelope;
    return tone;
}

// A bright pick-up blip: a narrow square chirping up a fifth, with a sine sparkle.
cw::AudioClip AddToStack() {
    Synth synth(11);
    Tone blip = Make(Waveform::Square, 0.0f, 0.035f, Note(84), 0.5f, {0.002f, 0.03f, 0.5f, 0.05f});
    blip.endFrequency = Note(91);
    blip.duty = 0.25f;
    blip.lowPass = 6000.0f;
    synth.Add(blip);
    Tone sparkle = Make(Waveform::Sine, 0.01f, 0.03f, Note(96), 0.3f, {0.002f, 0.02f, 0.4f, 0.04f});
    synth.Add(sparkle);
    return synth.Render("AddToStack", 0.0, kEffectPeak);
}

// A rising two-note chime (E5 then B5), each note a sine with a soft octave and a
// triangle body, ringing out like a small bell.
cw::AudioClip Merge() {
    Synth synth(12);
    const std::array<std::pair<float, int>, 2> notes{{{0.0f, 76}, {0.09f, 83}}};
    for (const auto& [start, midi] : notes) {
        const float release = midi == 83 ? 0.35f : 0.22f;
        const Envelope bell{0.003f, 0.15f, 0.3f, release};
        synth.Add(Make(Waveform::Sine, start, 0.08f, Note(midi), 1.0f, bell));
        synth.Add(Make(Waveform::Sine, start, 0.05f, Note(midi + 12), 0.3f, bell));
        synth.Add(Make(Waveform::Triangle, start, 0.08f, Note(midi), 0.2f, bell));
    }
    return synth.Render("Merge", 0.0, kEffectPeak);
}

// A short fanfare: C major arpeggio up to C6, then the whole chord held and let ring.
cw::AudioClip LevelEnded() {
    Synth synth(13);
    const std::array<int, 4> arpeggio{72, 76, 79, 84};
    const Envelope pluck{0.004f, 0.08f, 0.5f, 0.15f};
    for (std::size_t i = 0; i < arpeggio.size(); ++i) {
        const float start = 0.11f * static_cast<float>(i);
        synth.Add(Make(Waveform::Triangle, start, 0.1f, Note(arpeggio[i]), 0.6f, pluck));
        Tone edge = Make(Waveform::Square, start, 0.08f, Note(arpeggio[i]), 0.12f, pluck);
        edge.lowPass = 4000.0f;
        synth.Add(edge);
    }
    const Envelope chord{0.01f, 0.2f, 0.6f, 0.5f};
    for (const int midi : {60, 64, 67, 72, 76, 84}) {
        Tone tone = Make(Waveform::Triangle, 0.46f, 0.6f, Note(midi), 0.35f, chord);
        tone.vibratoRate = 5.5f;
        tone.vibratoDepth = 0.003f;
        synth.Add(tone);
    }
    Tone shimmer = Make(Waveform::Square, 0.46f, 0.55f, Note(84), 0.08f, chord);
    shimmer.lowPass = 3000.0f;
    shimmer.vibratoRate = 5.5f;
    shimmer.vibratoDepth = 0.004f;
    synth.Add(shimmer);
    return synth.Render("LevelEnded", 0.0, kEffectPeak);
}

// A coin: a quick B5 then a ringing E6 with a high sine overtone.
cw::AudioClip Deposit() {
    Synth synth(14);
    Tone first = Make(Waveform::Square, 0.0f, 0.06f, Note(83), 0.45f, {0.002f, 0.02f, 0.8f, 0.02f});
    first.lowPass = 5000.0f;
    synth.Add(first);
    const Envelope ring{0.002f, 0.2f, 0.35f, 0.3f};
    Tone second = Make(Waveform::Square, 0.07f, 0.08f, Note(88), 0.45f, ring);
    second.lowPass = 5000.0f;
    synth.Add(second);
    synth.Add(Make(Waveform::Sine, 0.07f, 0.06f, Note(100), 0.2f, ring));
    return synth.Render("Deposit", 0.0, kEffectPeak);
}

// A dull thud with a little crunch: a falling low sine and triangle under a short burst
// of muffled noise.
cw::AudioClip ObstacleFrontCollision() {
    Synth synth(15);
    Tone body = Make(Waveform::Sine, 0.0f, 0.08f, 140.0f, 1.0f, {0.002f, 0.06f, 0.6f, 0.18f});
    body.endFrequency = 45.0f;
    synth.Add(body);
    Tone low = Make(Waveform::Triangle, 0.0f, 0.06f, 70.0f, 0.4f, {0.002f, 0.05f, 0.5f, 0.12f});
    low.endFrequency = 40.0f;
    low.lowPass = 400.0f;
    synth.Add(low);
    Tone crunch = Make(Waveform::Noise, 0.0f, 0.04f, 0.0f, 0.6f, {0.001f, 0.03f, 0.4f, 0.08f});
    crunch.lowPass = 900.0f;
    synth.Add(crunch);
    return synth.Render("ObstacleFrontCollision", 0.0, kEffectPeak);
}

// A descending boing: a triangle gliding down two octaves with a fast wobble.
cw::AudioClip ReactBack() {
    Synth synth(16);
    const Envelope bounce{0.004f, 0.1f, 0.7f, 0.12f};
    Tone boing = Make(Waveform::Triangle, 0.0f, 0.22f, 660.0f, 1.0f, bounce);
    boing.endFrequency = 165.0f;
    boing.vibratoRate = 14.0f;
    boing.vibratoDepth = 0.06f;
    synth.Add(boing);
    Tone overtone = Make(Waveform::Sine, 0.0f, 0.2f, 1320.0f, 0.25f, bounce);
    overtone.endFrequency = 330.0f;
    overtone.vibratoRate = 14.0f;
    overtone.vibratoDepth = 0.06f;
    synth.Add(overtone);
    return synth.Render("ReactBack", 0.0, kEffectPeak);
}

// Eight bars at 140 beats a minute (C G Am F C G F G, ending on G to lead back into C):
// a soft triangle pad, a plucked arpeggio in eighths, a bass line, a gentle kick on the
// strong beats and a quiet hi-hat on the off-beats. Rendered as a loop, so the pad's
// release at the end continues into the first bar.
cw::AudioClip Music() {
    constexpr int kBars = 8;
    struct Chord {
        int root;               // bass note
        std::array<int, 3> pad; // the chord around middle C
    };
    const std::array<Chord, kBars> bars{{{36, {60, 64, 67}},
                                         {43, {55, 59, 62}},
                                         {45, {57, 60, 64}},
                                         {41, {53, 57, 60}},
                                         {36, {60, 64, 67}},
                                         {43, {55, 59, 62}},
                                         {41, {53, 57, 60}},
                                         {43, {55, 59, 62}}}};
    // Steps of the arpeggio through the chord: indexes into pad, +3 meaning an octave up.
    const std::array<int, 8> arpeggio{0, 1, 2, 3, 2, 1, 0, 1};

    Synth synth(17);
    const auto at = [](int bar, double beat) {
        return static_cast<float>((bar * 4 + beat) * kBeat);
    };
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = bars[static_cast<std::size_t>(bar)];
        for (const int midi : chord.pad) {
            Tone pad = Make(Waveform::Triangle, at(bar, 0), static_cast<float>(4 * kBeat - 0.05),
                            Note(midi), 0.11f, {0.15f, 0.3f, 0.6f, 0.3f});
            pad.lowPass = 2500.0f;
            synth.Add(pad);
        }
        for (std::size_t step = 0; step < arpeggio.size(); ++step) {
            const int index = arpeggio[step];
            const int midi = chord.pad[static_cast<std::size_t>(index % 3)] + 12 + 12 * (index / 3);
            Tone pluck = Make(Waveform::Triangle, at(bar, 0.5 * static_cast<double>(step)), 0.1f,
                              Note(midi), 0.22f, {0.003f, 0.12f, 0.2f, 0.12f});
            pluck.lowPass = 3500.0f;
            synth.Add(pluck);
            synth.Add(Make(Waveform::Sine, at(bar, 0.5 * static_cast<double>(step)), 0.06f,
                           Note(midi + 12), 0.05f, {0.003f, 0.06f, 0.1f, 0.08f}));
        }
        const std::array<std::pair<double, int>, 4> bass{
            {{0.0, chord.root}, {1.5, chord.root}, {2.0, chord.root + 12}, {3.0, chord.root + 7}}};
        for (const auto& [beat, midi] : bass) {
            Tone tone = Make(Waveform::Triangle, at(bar, beat), 0.3f, Note(midi), 0.4f,
                             {0.005f, 0.1f, 0.6f, 0.08f});
            tone.lowPass = 800.0f;
            synth.Add(tone);
        }
        for (const double beat : {0.0, 2.0}) {
            Tone kick = Make(Waveform::Sine, at(bar, beat), 0.05f, 110.0f, 0.5f,
                             {0.002f, 0.05f, 0.3f, 0.12f});
            kick.endFrequency = 45.0f;
            synth.Add(kick);
        }
        for (int beat = 0; beat < 4; ++beat) {
            Tone hat = Make(Waveform::Noise, at(bar, beat + 0.5), 0.01f, 0.0f, 0.05f,
                            {0.001f, 0.01f, 0.2f, 0.03f});
            hat.lowPass = 9000.0f;
            synth.Add(hat);
        }
    }
    return synth.Render("Music", kBars * 4 * kBeat, kMusicPeak, true);
}

std::shared_ptr<const cw::AudioClip> Share(cw::AudioClip clip) {
    return std::make_shared<const cw::AudioClip>(std::move(clip));
}

} // namespace

GameSounds MakeGameSounds() {
    GameSounds sounds;
    sounds.effects.resize(AudioManager::kClipCount);
    const auto put = [&sounds](AudioManager::Clips clip, cw::AudioClip made) {
        sounds.effects[static_cast<std::size_t>(clip)] = Share(std::move(made));
    };
    put(AudioManager::Clips::AddToStack, AddToStack());
    put(AudioManager::Clips::Merge, Merge());
    put(AudioManager::Clips::LevelEnded, LevelEnded());
    put(AudioManager::Clips::Deposit, Deposit());
    put(AudioManager::Clips::ObstacleFrontCollision, ObstacleFrontCollision());
    put(AudioManager::Clips::ReactBack, ReactBack());
    sounds.music = Share(Music());
    return sounds;
}

const GameSounds& SharedGameSounds() {
    static const GameSounds sounds = MakeGameSounds();
    return sounds;
}

} // namespace cubeway::feedback
