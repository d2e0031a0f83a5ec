#pragma once

// Helpers of the tests that play through SDL's real mixer on its dummy device: a plain
// square-wave clip, and a wait for what the mixer's own thread does.
#include "platform/audio/AudioClip.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace cwtest {

// A square wave of the given length, loud enough to be heard.
inline std::shared_ptr<const cw::AudioClip> SquareTone(double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * cw::kAudioSampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(i % 100 < 50 ? 3000 : -3000);
    }
    return std::make_shared<const cw::AudioClip>("tone", std::move(samples));
}

// Waits (up to a generous limit, for a loaded machine) until the condition holds.
inline bool Eventually(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace cwtest
