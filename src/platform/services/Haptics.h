#pragma once

// Vibration feedback. The game plays named patterns; a backend turns them into device
// rumble (SdlHaptics) or records them (RecordingHaptics, for tests and headless runs).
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

// Keeps every played pattern.
class RecordingHaptics final : public HapticBackend {
public:
    // Records the event.
    void Play(const HapticEvent& event) override { played_.push_back(event); }
    // Patterns played so far, oldest first.
    const std::vector<HapticEvent>& Played() const { return played_; }
    // Forgets the recorded patterns.
    void Clear() { played_.clear(); }

private:
    std::vector<HapticEvent> played_;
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
