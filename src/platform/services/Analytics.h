#pragma once

// Gameplay analytics. The game reports through two interfaces (its own progression and
// design events, and the publisher's level events); Analytics stamps each event with
// the game time and hands it to a sink. Events carry no personal data and no
// identifiers of the player or the device.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace cw {

// The game's own analytics.
class GameAnalytics {
public:
    virtual ~GameAnalytics() = default;
    // Marks the start of a session's reporting.
    virtual void Initialize() = 0;
    // The player started a named progression step.
    virtual void ProgressionStart(std::string_view name) = 0;
    // The player completed a named progression step.
    virtual void ProgressionComplete(std::string_view name) = 0;
    // A named design measurement.
    virtual void DesignEvent(std::string_view name, float value) = 0;
};

// The publisher's analytics.
class PublisherAnalytics {
public:
    virtual ~PublisherAnalytics() = default;
    // A level began.
    virtual void LevelStarted(int level) = 0;
    // A level was completed.
    virtual void LevelCompleted(int level) = 0;
};

// One reported event, as a sink receives it.
struct AnalyticsEvent {
    // "game" or "publisher".
    std::string_view sdk;
    // "initialize", "progression_start", "progression_complete", "design",
    // "level_started" or "level_completed".
    std::string_view event;
    std::optional<std::string> name;
    std::optional<int> level;
    std::optional<float> value;
    // Game time in seconds.
    double time = 0.0;
};

// Where events go.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Records one event.
    virtual void Write(const AnalyticsEvent& event) = 0;
};

// Appends one JSON object per event to a file (analytics.jsonl in the data directory).
// Each line goes out in one write call, so a crash never leaves half a line. File
// errors are logged once per kind and the game goes on.
class JsonLinesSink final : public AnalyticsSink {
public:
    // Name of the file inside the data directory.
    static constexpr std::string_view kFileName = "analytics.jsonl";

    // The file is opened (appending, created when missing) at the first event.
    explicit JsonLinesSink(std::filesystem::path file);
    ~JsonLinesSink() override;
    JsonLinesSink(const JsonLinesSink&) = delete;
    JsonLinesSink& operator=(const JsonLinesSink&) = delete;

    // Appends the event's line.
    void Write(const AnalyticsEvent& event) override;

    // The line written for an event, without its newline.
    static std::string Format(const AnalyticsEvent& event);

private:
    void ReportOnce(int error, std::string_view action);

    std::filesystem::path file_;
    int fd_ = -1;
    std::set<int> reportedErrors_;
};

// The analytics the game calls: both interfaces in front of one sink.
class Analytics final : public GameAnalytics, public PublisherAnalytics {
public:
    // Sends events to sink (owned).
    explicit Analytics(std::unique_ptr<AnalyticsSink> sink);

    // Off (by --no-analytics or the player's setting): nothing is sent.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }
    // Where events get their game time (seconds) from; without it the time is 0.
    void SetTimeSource(std::function<double()> source) { timeSource_ = std::move(source); }

    // The two interfaces' calls, each sent as one event.
    void Initialize() override;
    void ProgressionStart(std::string_view name) override;
    void ProgressionComplete(std::string_view name) override;
    void DesignEvent(std::string_view name, float value) override;
    void LevelStarted(int level) override;
    void LevelCompleted(int level) override;

private:
    void Send(AnalyticsEvent event);

    std::unique_ptr<AnalyticsSink> sink_;
    std::function<double()> timeSource_;
    bool enabled_ = true;
};

} // namespace cw
