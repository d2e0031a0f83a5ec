// What the debug overlay shows, without a window: the game's line providers, the frame
// figures over the last frames, the log's tail and the text composed from them.
#include "platform/window/DebugOverlayText.h"
#include "platform/services/Log.h"
#include "platform/window/DebugLines.h"
#include "platform/window/FrameStats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Line = cw::DebugLines::Line;
using testing::ElementsAre;

TEST(DebugLines, AsksEveryProviderInRegistrationOrderEachTime) {
    cw::DebugLines lines;
    int value = 1;
    // The provider holds a reference to value, so value has to outlive every Lines() call; that
    // reference is also what lets the second read see 7.
    lines.Add("first", [&value] { return std::to_string(value); });
    lines.Add("second", [] { return std::string("fixed"); });
    EXPECT_THAT(lines.Lines(), ElementsAre(Line{"first", "1"}, Line{"second", "fixed"}));
    value = 7; // the text is asked for again, not kept from the first time
    EXPECT_THAT(lines.Lines(), ElementsAre(Line{"first", "7"}, Line{"second", "fixed"}));
}

TEST(DebugLines, ANameIsReplacedInPlaceAndRemovedByNameOrByAnEmptyProvider) {
    cw::DebugLines lines;
    lines.Add("a", [] { return std::string("old"); });
    lines.Add("b", [] { return std::string("b"); });
    lines.Add("c", [] { return std::string("c"); });
    // Adding under a name already present swaps the provider but keeps its slot, so "a" still
    // comes before "b" instead of moving to the end.
    lines.Add("a", [] { return std::string("new"); });
    EXPECT_THAT(lines.Lines(), ElementsAre(Line{"a", "new"}, Line{"b", "b"}, Line{"c", "c"}));
    EXPECT_TRUE(lines.Remove("b"));
    // Removing a name that is no longer there is harmless and reports false.
    EXPECT_FALSE(lines.Remove("b"));
    // A null provider acts as a removal, so no empty entry is left behind to be called or counted.
    lines.Add("c", nullptr);
    EXPECT_THAT(lines.Lines(), ElementsAre(Line{"a", "new"}));
    EXPECT_EQ(lines.Count(), 1u);
}

// With no frames there is no median to pick and no interval to divide by, so each figure must come
// out as exactly zero.
TEST(FrameStats, IsEmptyBeforeTheFirstFrame) {
    const cw::FrameStats stats;
    EXPECT_EQ(stats.Count(), 0u);
    EXPECT_EQ(stats.LatestMilliseconds(), 0.0);
    EXPECT_EQ(stats.MedianMilliseconds(), 0.0);
    EXPECT_EQ(stats.P99Milliseconds(), 0.0);
    EXPECT_EQ(stats.FramesPerSecond(), 0.0);
}

TEST(FrameStats, FiguresCoverOnlyTheLastFramesOfTheRing) {
    // Capacity 5: the first two frames (100 and 90 ms, far above the rest) fall out.
    cw::FrameStats stats(5);
    const double times[] = {100.0, 90.0, 4.0, 1.0, 3.0, 2.0, 5.0};
    for (int i = 0; i < 7; ++i) {
        stats.Add(10.0 + 0.5 * i, times[i]);
    }
    EXPECT_EQ(stats.Count(), 5u);
    EXPECT_EQ(stats.LatestMilliseconds(), 5.0);
    // The held times 4, 1, 3, 2, 5 sort to 1..5: the middle one is 3, and the nearest rank for 99%
    // is ceil(0.99 * 5) = 5, the largest. Latest goes by order of adding, not by size.
    EXPECT_EQ(stats.MedianMilliseconds(), 3.0);
    EXPECT_EQ(stats.P99Milliseconds(), 5.0);
    // Starts 11.0 to 13.0 for the five frames held: four intervals in two seconds.
    EXPECT_DOUBLE_EQ(stats.FramesPerSecond(), 2.0);
}

TEST(FrameStats, P99PicksTheNearestRankOfAFullWindow) {
    // 300 frames of 1..300 ms in shuffled order: the 99th percentile is the 297th value.
    cw::FrameStats stats;
    for (int i = 0; i < 300; ++i) {
        // 7 and 300 share no factor, so i * 7 % 300 visits each remainder once and the times are
        // exactly 1..300 without repeats.
        stats.Add(i / 60.0, static_cast<double>((i * 7) % 300 + 1));
    }
    // With an even count the median is the lower middle value, rank 150, not the average 150.5.
    // These ranks hold only if the default capacity keeps all 300 frames.
    EXPECT_EQ(stats.MedianMilliseconds(), 150.0);
    EXPECT_EQ(stats.P99Milliseconds(), 297.0);
    // 299 intervals span 299/60 seconds; the tolerance absorbs rounding in the start times.
    EXPECT_NEAR(stats.FramesPerSecond(), 60.0, 1e-9);
}

TEST(LogTail, KeepsTheLastLinesOldestFirstWithTheirLevelAndLogger) {
    // A tail collects from its construction on, so this earlier line must not turn up in it.
    cw::GetLogger("before").Info("logged before the tail");
    const cw::LogTail tail(3);
    EXPECT_TRUE(tail.Lines().empty());
    const cw::Logger& log = cw::GetLogger("tailtest");
    log.Info("one");
    log.Warning("two {}", 2);
    EXPECT_EQ(tail.Lines().size(), 2u);
    log.Error("three");
    // The fourth line exceeds the capacity of three and pushes out "one", the oldest.
    log.Info("four");
    const std::vector<cw::LogRecord> lines = tail.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "two 2");
    EXPECT_EQ(lines[0].level, cw::LogLevel::Warning);
    EXPECT_EQ(lines[0].logger, "tailtest");
    EXPECT_EQ(lines[1].text, "three");
    EXPECT_EQ(lines[1].level, cw::LogLevel::Error);
    EXPECT_EQ(lines[2].text, "four");
    EXPECT_EQ(lines[2].level, cw::LogLevel::Info);
}

TEST(LogTail, StopsListeningWhenDestroyedWhileAnotherKeepsGoing) {
    const cw::Logger& log = cw::GetLogger("tailtest");
    const cw::LogTail outer(12);
    {
        const cw::LogTail inner(12);
        log.Info("both");
        EXPECT_EQ(inner.Lines().size(), 1u);
    }
    // The inner tail is gone by now; had it stayed registered, this call would reach a destroyed
    // object. The outer one holds both lines.
    log.Info("outer only");
    ASSERT_EQ(outer.Lines().size(), 2u);
    EXPECT_EQ(outer.Lines()[1].text, "outer only");
}

TEST(DebugOverlayText, ShowsTheFiguresTheGamesLinesAndTheLogTail) {
    // Three frames in a ring of four: the figures must use the frames held, not the capacity. Two
    // intervals over one second give 2.0 fps, and rank ceil(0.99 * 3) = 3 gives a p99 of 4.00.
    cw::FrameStats frames(4);
    frames.Add(0.0, 2.0);
    frames.Add(0.5, 4.0);
    frames.Add(1.0, 3.0);
    cw::DebugFigures figures;
    figures.drawCalls = 33;
    figures.liveTweens = 5;
    figures.liveDelayedCalls = 2;
    figures.triggerContacts = 4;
    cw::DebugLines lines;
    lines.Add("stack", [] { return std::string("(2) 4 8"); });
    const std::vector<cw::LogRecord> log = {
        {cw::LogLevel::Info, "core", "level 3 loaded"},
        {cw::LogLevel::Warning, "audio", "no sound card"},
    };

    const cw::DebugOverlayText text = cw::ComposeDebugOverlayText(frames, figures, lines, log);
    EXPECT_THAT(text.engine,
                ElementsAre("frame 3.00 ms  median 3.00  p99 4.00", "2.0 fps over 3 frames",
                            "draw calls 33", "tweens 5  delayed calls 2", "trigger contacts 4"));
    EXPECT_THAT(text.game, ElementsAre("stack: (2) 4 8"));
    // The warning carries a level letter in front, while the info line starts directly with its
    // logger.
    EXPECT_THAT(text.log, ElementsAre("[core] level 3 loaded", "W [audio] no sound card"));
}

} // namespace
