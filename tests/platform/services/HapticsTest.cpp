/*
 * Tests haptic playback at three points: the Haptics front end, which stamps patterns from a clock
 * and passes them to a backend unless disabled; the recording backend, which keeps a bounded tail
 * of what it was given; and the SDL backend on a machine with no device. The first two read
 * results from RecordingHaptics, the third from captured log records.
 */
#include "platform/services/Haptics.h"
#include "platform/services/Log.h"
#include "platform/services/SdlHaptics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cw {
namespace {

TEST(HapticsTest, PlaysThroughTheBackendUnlessSwitchedOff) {
    auto backend = std::make_unique<RecordingHaptics>();
    // Taken before the move hands ownership to haptics; it stays usable only while haptics keeps
    // that backend.
    RecordingHaptics& recorded = *backend;
    Haptics haptics(std::move(backend));
    std::int64_t frame = 10;
    // Captures frame by reference, so each Play is stamped with the value at that moment: 10, then
    // 11.
    haptics.SetClock([&frame] { return HapticStamp{frame, static_cast<double>(frame) / 30.0}; });

    haptics.SetEnabled(false);
    haptics.Play(HapticPattern::Success);
    haptics.Play(HapticPattern::Failure);
    EXPECT_TRUE(recorded.Played().empty());

    haptics.SetEnabled(true);
    haptics.Play(HapticPattern::Selection);
    frame = 11;
    haptics.Play(HapticPattern::RigidImpact, {0.5f});
    ASSERT_EQ(recorded.Played().size(), 2u);
    EXPECT_EQ(recorded.Played()[0].pattern, HapticPattern::Selection);
    EXPECT_EQ(recorded.Played()[0].stamp->frame, 10);
    EXPECT_EQ(recorded.Played()[1].pattern, HapticPattern::RigidImpact);
    EXPECT_EQ(recorded.Played()[1].options.strength, 0.5f);
    EXPECT_EQ(recorded.Played()[1].stamp->frame, 11);
}

// The application records the patterns of a whole session: a long one keeps only the
// latest, in order, and counts them all.
TEST(HapticsTest, RecordingKeepsTheLatestPatternsOfALongSessionInOrder) {
    RecordingHaptics recorded;
    const std::size_t played = 10 * RecordingHaptics::kKept + 3;
    for (std::size_t i = 0; i < played; ++i) {
        recorded.Play(
            {HapticPattern::Selection, {}, HapticStamp{static_cast<std::int64_t>(i), 0.0}});
    }
    EXPECT_EQ(recorded.PlayedCount(), played);
    const auto& kept = recorded.Played();
    // The kept count may lie anywhere from half of kKept to kKept, which leaves room for dropping
    // old entries in batches.
    ASSERT_GE(kept.size(), RecordingHaptics::kKept / 2);
    ASSERT_LE(kept.size(), RecordingHaptics::kKept);
    // Stamps equal play indices, so entry i must carry played - size + i; with 83 played and 8
    // kept, that would be 75 to 82.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // The last kept is the last played, and none is missing in between.
        EXPECT_EQ(kept[i].stamp->frame, static_cast<std::int64_t>(played - kept.size() + i)) << i;
    }
    recorded.Clear();
    EXPECT_TRUE(recorded.Played().empty());
    EXPECT_EQ(recorded.PlayedCount(), 0u);
}

TEST(HapticsTest, SdlBackendWithoutADeviceIsQuietNoOp) {
    // Created before the backend so that messages logged during its construction are captured too.
    LogCapture log;
    SdlHaptics sdl;
    if (sdl.Available()) {
        GTEST_SKIP() << "this machine has a haptic device";
    }
    for (auto pattern :
         {HapticPattern::Selection, HapticPattern::Success, HapticPattern::Warning,
          HapticPattern::Failure, HapticPattern::RigidImpact, HapticPattern::SoftImpact}) {
        sdl.Play({pattern, {}, std::nullopt});
    }
    const auto fromHaptics =
        std::count_if(log.Records().begin(), log.Records().end(),
                      [](const LogRecord& r) { return r.logger == "haptics"; });
    // Construction and six plays together leave a single record: a missing device is reported
    // once, not per pattern.
    EXPECT_EQ(fromHaptics, 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
}

} // namespace
} // namespace cw
