#pragma once

// A sound in memory: mono 16-bit PCM at the game's one sample rate.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cw {

// Samples per second of every clip and of the mixer.
inline constexpr std::uint32_t kAudioSampleRate = 44'100;

class AudioClip {
public:
    // A clip named name holding samples (mono, kAudioSampleRate per second).
    AudioClip(std::string name, std::vector<std::int16_t> samples)
        : name_(std::move(name)), samples_(std::move(samples)) {}

    // The clip's name (for logs).
    const std::string& Name() const { return name_; }
    // The PCM samples.
    const std::vector<std::int16_t>& Samples() const { return samples_; }
    // Number of samples.
    std::uint64_t SampleCount() const { return samples_.size(); }
    // Length in seconds.
    double LengthSeconds() const {
        return static_cast<double>(samples_.size()) / static_cast<double>(kAudioSampleRate);
    }

private:
    std::string name_;
    std::vector<std::int16_t> samples_;
};

} // namespace cw
