#pragma once

// A sound in memory: mono 16-bit PCM at the game's one sample rate. A clip made with a
// renderer knows its length at once and renders its samples on the first read, so a run
// without a sound device (which needs only lengths) never synthesizes them.
#include <cstdint>
#include <functional>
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
        : name_(std::move(name)), count_(samples.size()), samples_(std::move(samples)) {}
    // Renders the samples.
    using Renderer = std::function<std::vector<std::int16_t>()>;
    // A clip of sampleCount samples that render makes on the first read of Samples().
    AudioClip(std::string name, std::uint64_t sampleCount, Renderer render)
        : name_(std::move(name)), count_(sampleCount), render_(std::move(render)) {}

    // The clip's name (for logs).
    const std::string& Name() const { return name_; }
    // The PCM samples (SampleCount() of them).
    const std::vector<std::int16_t>& Samples() const {
        if (render_) {
            const Renderer render = std::move(render_);
            render_ = nullptr;
            samples_ = render();
            samples_.resize(count_);
        }
        return samples_;
    }
    // Number of samples.
    std::uint64_t SampleCount() const { return count_; }
    // Length in seconds.
    double LengthSeconds() const {
        return static_cast<double>(count_) / static_cast<double>(kAudioSampleRate);
    }

private:
    std::string name_;
    std::uint64_t count_;
    // Filled on first read when the clip was made with a renderer.
    mutable std::vector<std::int16_t> samples_;
    mutable Renderer render_;
};

} // namespace cw
