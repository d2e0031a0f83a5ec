#pragma once

// Vibration feedback. The game plays named patterns; a backend turns them into device
// rumble (SdlHaptics) or records them (RecordingHaptics, for tests and headless runs).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace cw {

// The feedback patterns the game uses.
enum class HapticPattern { Selection, Success, Warning, Failure, RigidImpact, SoftImpact };

// Lower-case name of a pattern ("selection", "rigid_impact", ...).
std::string_view HapticPatternName(HapticPattern pattern);

// How to play a pattern.
struct HapticOptions {
    // Scales the pattern's own strength; 0 to 1.
    float strength = 1.0f;
};

// When a pattern was played, as the clock the application sets tells it.
struct HapticStamp {
    std::int64_t frame = 0;
    double time = 0.0;
};

// One pattern handed to a backend.
struct HapticEvent {
    HapticPattern pattern = HapticPattern::Selection;
    HapticOptions options;
    std::optional<HapticStamp> stamp;
};

// Turns patterns into feedback.
class HapticBackend {
public:
    virtual ~HapticBackend() = default;
    // Plays one pattern now.
    virtual void Play(const HapticEvent& event) = 0;
};

// Keeps the patterns played most recently: all of them up to kKept, then, so that a long
// headless run (the application's default backend) does not grow without end, the older
// half is forgotten each time kKept is reached.
class RecordingHaptics final : public HapticBackend {
public:
    static constexpr std::size_t kKept = 1024;

    // Records the event.
    void Play(const HapticEvent& event) override {
        if (played_.size() == kKept) {
            played_.erase(played_.begin(), played_.begin() + kKept / 2);
        }
        played_.push_back(event);
        ++total_;
    }
    // The patterns kept, oldest first: every one played since the last Clear while fewer
    // than kKept were, otherwise the latest kKept / 2 to kKept.
    const std::vector<HapticEvent>& Played() const { return played_; }
    // Patterns played since the last Clear, kept or forgotten.
    std::size_t PlayedCount() const { return total_; }
    // Forgets the recorded patterns.
    void Clear() {
        played_.clear();
        total_ = 0;
    }

private:
    std::vector<HapticEvent> played_;
    std::size_t total_ = 0;
};

// The game's haptics: a global on/off switch in front of a backend.
class Haptics {
public:
    // Plays through backend (owned); without one, patterns are recorded.
    explicit Haptics(std::unique_ptr<HapticBackend> backend = nullptr);

    // Plays a pattern unless haptics are switched off.
    void Play(HapticPattern pattern, const HapticOptions& options = {});

    // The player's on/off setting; when off, Play does nothing.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }

    // Where played patterns get their frame and time from (unset: no stamp).
    void SetClock(std::function<HapticStamp()> clock) { clock_ = std::move(clock); }

    // The backend patterns go to.
    HapticBackend& Backend() const { return *backend_; }

private:
    std::unique_ptr<HapticBackend> backend_;
    std::function<HapticStamp()> clock_;
    bool enabled_ = true;
};

} // namespace cw
