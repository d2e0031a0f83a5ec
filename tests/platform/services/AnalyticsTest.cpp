/*
 * Checks what analytics calls leave on disk, by writing through a JsonLinesSink into a scratch
 * directory and reading the file back. The fixture holds the directory, the file path and a clock
 * value that tests move by hand; Make wires all three into a fresh Analytics. Lines are compared
 * as parsed JSON, so key order and spacing play no part. The last test skips Make to point the
 * sink at a path that cannot be opened.
 */
#include "platform/services/Analytics.h"
#include "platform/services/Log.h"
#include "platform/store/ScratchDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace cw {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class AnalyticsTest : public ::testing::Test {
protected:
    // The time source captures this and reads now_ at each call, so a test can advance time after
    // Make; the result must not outlive the fixture. Calling Make again stands for another run on
    // the same file.
    std::unique_ptr<Analytics> Make() const {
        auto analytics = std::make_unique<Analytics>(std::make_unique<JsonLinesSink>(file_));
        analytics->SetTimeSource([this] { return now_; });
        return analytics;
    }

    // Must stay declared before file_, whose initializer uses it.
    test::ScratchDir dir_;
    std::filesystem::path file_ = dir_ / std::string(JsonLinesSink::kFileName);
    double now_ = 0.0;
};

TEST_F(AnalyticsTest, EachCallAppendsOneJsonLineWithExactlyItsFields) {
    using nlohmann::json;
    struct Case {
        std::function<void(Analytics&)> call;
        json expected;
    };
    const Case cases[] = {
        {[](Analytics& a) { a.Initialize(); },
         {{"sdk", "game"}, {"event", "initialize"}, {"time", 0.5}}},
        {[](Analytics& a) { a.ProgressionStart("level_1"); },
         {{"sdk", "game"}, {"event", "progression_start"}, {"name", "level_1"}, {"time", 1.0}}},
        {[](Analytics& a) { a.ProgressionComplete("level_1"); },
         {{"sdk", "game"}, {"event", "progression_complete"}, {"name", "level_1"}, {"time", 1.5}}},
        {[](Analytics& a) { a.DesignEvent("stack:height", 0.1f); },
         {{"sdk", "game"},
          {"event", "design"},
          {"name", "stack:height"},
          {"value", 0.1},
          {"time", 2.0}}},
        {[](Analytics& a) { a.LevelStarted(3); },
         {{"sdk", "publisher"}, {"event", "level_started"}, {"level", 3}, {"time", 2.5}}},
        {[](Analytics& a) { a.LevelCompleted(3); },
         {{"sdk", "publisher"}, {"event", "level_completed"}, {"level", 3}, {"time", 3.0}}},
    };
    {
        const auto analytics = Make();
        for (const auto& c : cases) {
            // Time moves before the call, so the first case is stamped 0.5 and the sixth 3.0;
            // reordering cases shifts their expected times.
            now_ += 0.5;
            c.call(*analytics);
        }
    }
    // A second run appends to the same file.
    Make()->LevelStarted(4);

    const auto lines = Lines(file_);
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(lines[i]);
        // Equality is exact: an extra field fails, and 0.1f must come back as 0.1, not as the
        // widened 0.10000000149.
        EXPECT_EQ(json::parse(lines[i]), cases[i].expected);
    }
    EXPECT_EQ(json::parse(lines.back()).at("level"), 4);
}

TEST_F(AnalyticsTest, DisabledWritesNothing) {
    const auto analytics = Make();
    analytics->SetEnabled(false);
    analytics->Initialize();
    analytics->ProgressionStart("level_1");
    analytics->DesignEvent("x", 1.0f);
    analytics->LevelStarted(1);
    EXPECT_FALSE(std::filesystem::exists(file_));

    analytics->SetEnabled(true);
    analytics->LevelCompleted(1);
    // One line, not five: calls made while disabled are dropped, not held back until enabling.
    EXPECT_EQ(Lines(file_).size(), 1u);
}

TEST_F(AnalyticsTest, UnwritableFileIsLoggedOnceAndTheGameGoesOn) {
    // The parent folder is never created, so the file cannot be opened.
    const auto file = dir_ / "missing-folder" / "analytics.jsonl";
    Analytics analytics(std::make_unique<JsonLinesSink>(file));
    LogCapture log;
    for (int level = 1; level <= 5; ++level) {
        analytics.LevelStarted(level);
    }
    EXPECT_EQ(log.CountContaining(LogLevel::Error, file.string()), 1);
}

} // namespace
} // namespace cw
