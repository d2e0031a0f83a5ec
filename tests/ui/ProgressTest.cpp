// The HUD's progress displays: each update eases the bar's fill and the indicator's x
// position towards the fraction by frame time x AnimationSpeed of the gap.
#include "ui/ProgressBar.h"
#include "ui/ProgressIndicator.h"

#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pins down the arithmetic shared by a filled bar and a moving marker: the share of the gap one
// update closes, when it lands on the target at once, and what unusual fractions do. Each test
// builds its own ProgressWorld, drives it through Update, then reads the fill from the image and
// the position from the marker. Update has to advance the world's frame before it calls the
// displays, because they scale their step by that frame's length.
constexpr float kTrackWidth = 600.0f;
constexpr float kIndicatorY = 25.0f;

// A canvas with a bar and an indicator on a track 600 units wide, both displays at 0.
struct ProgressWorld {
    // Members initialise in this order: the world takes the random source and the canvas comes
    // from the world, so neither may move up.
    cw::Random random{1};
    cw::World world{random};
    cw::Node& canvas = world.CreateNode("Canvas");
    cw::Image* fill = nullptr;
    cw::RectTransform* track = nullptr;
    cw::RectTransform* marker = nullptr;
    ProgressBar* bar = nullptr;
    ProgressIndicator* indicator = nullptr;

    ProgressWorld() {
        canvas.AddComponent<cw::Canvas>();
        cw::Node& barNode = canvas.CreateChild("ProgressBar");
        barNode.AddComponent<cw::RectTransform>().sizeDelta = cw::Vec2{kTrackWidth, 40.0f};
        fill = &barNode.AddComponent<cw::Image>();
        fill->fillMethod = cw::Image::FillMethod::Horizontal;
        fill->SetFillAmount(0.0f);
        bar = &barNode.AddComponent<ProgressBar>();
        bar->filledImage = fill;

        cw::Node& trackNode = canvas.CreateChild("Track");
        track = &trackNode.AddComponent<cw::RectTransform>();
        track->sizeDelta = cw::Vec2{kTrackWidth, 40.0f};
        cw::Node& markerNode = trackNode.CreateChild("Indicator");
        marker = &markerNode.AddComponent<cw::RectTransform>();
        // Anchored to the middle of the track's left edge, so anchoredPosition.x is the distance
        // from the track's start and half way is 300.
        marker->SetAnchor(cw::Vec2{0.0f, 0.5f});
        marker->anchoredPosition = cw::Vec2{0.0f, kIndicatorY};
        indicator = &canvas.CreateChild("Progress").AddComponent<ProgressIndicator>();
        indicator->indicator = marker;
        indicator->progressBar = track;
    }

    // One frame of this many seconds, then one update of both displays through their
    // common base (as the screens hold them).
    void Update(double seconds, float numerator, float denominator) {
        world.Frame(cw::SecondsToTicks(seconds));
        for (ProgessComponent* display :
             {static_cast<ProgessComponent*>(bar), static_cast<ProgessComponent*>(indicator)}) {
            display->UpdateProgressUI(numerator, denominator);
        }
    }
    float X() const { return marker->anchoredPosition.x; }
    float Y() const { return marker->anchoredPosition.y; }
};

struct StepCase {
    double fps;
    float animationSpeed;
    float share; // of the gap one update closes
};

class ProgressEasing : public testing::TestWithParam<StepCase> {};

TEST_P(ProgressEasing, OneUpdateClosesFrameTimeTimesSpeedOfTheGap) {
    const StepCase c = GetParam();
    ProgressWorld w;
    w.bar->AnimationSpeed = c.animationSpeed;
    w.indicator->AnimationSpeed = c.animationSpeed;
    w.Update(1.0 / c.fps, 50.0f, 100.0f);
    // At 30 frames a second and speed 3 the share is 3 / 30 = 0.1: the fill reaches 0.05 and x
    // reaches 30.
    EXPECT_NEAR(w.fill->FillAmount(), 0.5f * c.share, 1e-5f);
    EXPECT_NEAR(w.X(), 0.5f * kTrackWidth * c.share, 1e-3f);
    EXPECT_EQ(w.Y(), kIndicatorY);

    // The next update closes the same share of what is left.
    w.Update(1.0 / c.fps, 50.0f, 100.0f);
    // Two updates leave (1 - share) squared of the gap: for 0.1 that is 0.81, so 0.19 is closed, a
    // fill of 0.095 and an x of 57.
    const float left = 1.0f - (1.0f - c.share) * (1.0f - c.share);
    EXPECT_NEAR(w.fill->FillAmount(), 0.5f * left, 1e-5f);
    EXPECT_NEAR(w.X(), 0.5f * kTrackWidth * left, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressEasing,
                         testing::Values(StepCase{30.0, 3.0f, 0.1f}, StepCase{60.0, 3.0f, 0.05f},
                                         StepCase{30.0, 1.5f, 0.05f}, StepCase{60.0, 12.0f, 0.2f}));

// AnimationSpeed is left untouched, so this fixes the default at 3: the fill gets 0.25 * 0.1 and x
// gets 150 * 0.1.
TEST(ProgressDisplays, TheDefaultSpeedAtThirtyFramesClosesATenth) {
    ProgressWorld w;
    w.Update(1.0 / 30.0, 1.0f, 4.0f);
    EXPECT_NEAR(w.fill->FillAmount(), 0.025f, 1e-6f);
    EXPECT_NEAR(w.X(), 15.0f, 1e-4f);
}

class ProgressSnap : public testing::TestWithParam<double> {};

TEST_P(ProgressSnap, AFrameOfAtLeastOneOverSpeedSnapsToTheTarget) {
    ProgressWorld w;
    w.Update(GetParam(), 3.0f, 4.0f);
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(w.X(), 0.75f * kTrackWidth);
    EXPECT_EQ(w.Y(), kIndicatorY);
}

// At the default speed 3 these frames give raw shares of 1, 1.5 and 6; above 1 the share must
// count as 1, or x would pass 450.
INSTANTIATE_TEST_SUITE_P(Table, ProgressSnap, testing::Values(1.0 / 3.0, 0.5, 2.0));

TEST(ProgressDisplays, RepeatedUpdatesConvergeWithoutOvershootFromEitherSide) {
    for (const auto& [from, to] : {std::pair{0.0f, 0.8f}, std::pair{1.0f, 0.2f}}) {
        ProgressWorld w;
        w.fill->SetFillAmount(from);
        w.marker->anchoredPosition.x = from * kTrackWidth;
        // Multiplying by the direction lets the same checks serve a rising and a falling run.
        const float direction = to > from ? 1.0f : -1.0f;
        float lastFill = from;
        float lastX = w.X();
        for (int frame = 0; frame < 150; ++frame) {
            w.Update(1.0 / 30.0, to * 10.0f, 10.0f);
            ASSERT_GE((w.fill->FillAmount() - lastFill) * direction, 0.0f) << frame;
            ASSERT_LE((w.fill->FillAmount() - to) * direction, 1e-6f) << frame;
            ASSERT_GE((w.X() - lastX) * direction, 0.0f) << frame;
            ASSERT_LE((w.X() - to * kTrackWidth) * direction, 1e-3f) << frame;
            lastFill = w.fill->FillAmount();
            lastX = w.X();
        }
        // After 150 steps of a tenth, about 1.4e-7 of the gap is left (0.9 to the power 150).
        EXPECT_NEAR(w.fill->FillAmount(), to, 1e-4f);
        EXPECT_NEAR(w.X(), to * kTrackWidth, 1e-2f);
    }
}

TEST(ProgressDisplays, AFractionAboveOneFillsTheBarAndTakesTheIndicatorPastTheEnd) {
    ProgressWorld w;
    // One second at speed 3 closes the whole gap, so the fraction 1.5 gives x = 900.
    w.Update(1.0, 3.0f, 2.0f);
    EXPECT_EQ(w.fill->FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(w.X(), 1.5f * kTrackWidth);
}

TEST(ProgressDisplays, AZeroDenominatorLeavesBothDisplaysWhereTheyAreAndWarnsOnce) {
    const cw::LogCapture log;
    ProgressWorld w;
    w.Update(1.0 / 30.0, 50.0f, 100.0f);
    const float fill = w.fill->FillAmount();
    const float x = w.X();
    // Plain division would give infinity, NaN and minus infinity here.
    for (const float numerator : {5.0f, 0.0f, -5.0f}) {
        w.Update(1.0 / 30.0, numerator, 0.0f);
    }
    EXPECT_EQ(w.fill->FillAmount(), fill);
    EXPECT_EQ(w.X(), x);
    EXPECT_EQ(w.Y(), kIndicatorY);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "'ProgressBar'"), 1);
    // The closing quote keeps this count from matching 'ProgressBar'.
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "'Progress'"), 1);

    // A usable fraction moves them on again.
    w.Update(1.0, 1.0f, 4.0f);
    EXPECT_FLOAT_EQ(w.fill->FillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(w.X(), 0.25f * kTrackWidth);
}

} // namespace
