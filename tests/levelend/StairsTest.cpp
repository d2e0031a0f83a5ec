// The ladder: steps hidden until the level ends, then shown and raised one after another
// up to the success degree, the marker of the degree flashing from 0.34 s per degree on,
// and the steps' colours following the selected material series.
#include "LevelEndFixture.h"

#include "platform/render/MeshRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace levelendtest {
namespace {

// Sends events in through EventManager, moves the clock on with fixed frames, and reads the
// results from the steps' renderers and heights and from the markers' colours. The flash test
// relies on no marker having either of these two colours to begin with, since it detects a flash
// by a change of colour.
constexpr cw::Vec4 kCyan{0.0f, 1.0f, 1.0f, 1.0f};
constexpr cw::Vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};

struct StairsTest : LevelEndTest {
    cw::MeshRenderer& StepRenderer(std::size_t i) {
        return *stairs.stairsTr[i]->GetComponent<cw::MeshRenderer>();
    }
    // The success degree is the index itself, with no offset, so degree 11 needs at least twelve
    // markers. The colour sits on the material of the marker's first child.
    cw::Vec4 MarkerColor(std::size_t k) {
        return stairs.bigStairsTr[k]
            ->Child(0)
            ->GetComponent<cw::MeshRenderer>()
            ->GetMaterial()
            ->GetColor(cw::Material::kBaseColor);
    }
};

class LadderTest : public StairsTest, public testing::WithParamInterface<LadderRow> {};

TEST_P(LadderTest, StepsUpToTheDegreeShowAndRiseOneAfterAnother) {
    const LadderRow& row = GetParam();
    const std::size_t stepCount = stairs.stairsTr.size();
    // Steps drawn before the ladder's first frame would show through the floor: it hides
    // them all.
    for (std::size_t i = 0; i < stepCount; ++i) {
        StepRenderer(i).SetEnabled(true);
    }
    world.Frame(kStep);
    for (std::size_t i = 0; i < stepCount; ++i) {
        EXPECT_FALSE(StepRenderer(i).Enabled()) << "step " << i;
    }

    // The steps must be switched on within this call, as the checks below run before another
    // frame. Their rise comes later, with the frames.
    EventManager::LevelEnded(row.k);
    const double ended = Now();
    int shown = 0;
    for (std::size_t i = 0; i < stepCount; ++i) {
        shown += StepRenderer(i).Enabled() ? 1 : 0;
        EXPECT_EQ(StepRenderer(i).Enabled(), static_cast<int>(i) < row.stepsShown) << "step " << i;
    }
    EXPECT_EQ(shown, row.stepsShown);

    // When the last shown step finishes: each starts 0.03 s after the one before and rises for 0.1
    // s. With 9 steps that is 0.03 * 8 + 0.1 = 0.34 s, with 59 steps 1.84 s.
    const double last = 0.03 * (row.stepsShown - 1) + 0.1;
    while (Now() - ended < last + 0.05) {
        world.Frame(kStep);
        const double t = Now() - ended;
        for (std::size_t i = 0; i < stepCount; ++i) {
            const auto fi = static_cast<double>(i);
            const float y = stairs.stairsTr[i]->Position().y;
            // Steps above the degree stay down throughout, the others until their own turn. Step
            // 3, for example, waits until 0.09 s, is checked halfway at 0.14 s, and from 0.19 s on
            // must stand at 0.2 + 0.4 * 3 = 1.4. The rest of the rise is left unchecked, so its
            // easing is free to change.
            if (static_cast<int>(i) >= row.stepsShown || t < 0.03 * fi - 1e-6) {
                EXPECT_FLOAT_EQ(y, LevelEndTemplate::kHiddenStepHeight)
                    << "step " << i << " at " << t;
            } else if (t > 0.03 * fi + 0.1 + 1e-6) {
                EXPECT_NEAR(y, 0.2 + 0.4 * fi, 1e-4) << "step " << i << " at " << t;
            } else if (std::abs(t - (0.03 * fi + 0.05)) < 1e-6) {
                // Halfway through its rise a step is on its way.
                EXPECT_GT(y, LevelEndTemplate::kHiddenStepHeight) << "step " << i;
                EXPECT_LT(y, 0.2 + 0.4 * fi) << "step " << i;
            }
        }
    }
    // Ties the height formula to the table: step 8 ends at 0.2 + 0.4 * 8 = 3.4, the top height for
    // degree 1.
    EXPECT_NEAR(stairs.stairsTr[static_cast<std::size_t>(row.stepsShown - 1)]->Position().y,
                row.topHeight, 1e-4);
}

TEST_P(LadderTest, TheDegreesMarkerFlashesBlackThenCyanEveryTenthFrame) {
    const LadderRow& row = GetParam();
    const auto k = static_cast<std::size_t>(row.k);
    world.Frame(kStep);
    std::vector<cw::Vec4> authored;
    for (std::size_t m = 0; m < stairs.bigStairsTr.size(); ++m) {
        authored.push_back(MarkerColor(m));
        // A marker already black or cyan could hide a flash, because only changes of colour are
        // recorded below.
        ASSERT_NE(authored.back(), kBlack);
        ASSERT_NE(authored.back(), kCyan);
    }

    EventManager::LevelEnded(row.k);
    const double ended = Now();
    struct Change {
        double after;
        std::int64_t frame;
        cw::Vec4 color;
    };
    std::vector<Change> changes;
    cw::Vec4 shown = MarkerColor(k);
    while (changes.size() < 5) {
        world.Frame(kStep);
        // Ends the loop if the flashing never starts or stops early. Five changes need at most 0.1
        // s to the first and four gaps of 0.1 s, so 0.5 s after danceAt, well within this limit.
        ASSERT_LT(Now() - ended, row.danceAt + 1.0) << "the marker never flashed enough";
        const cw::Vec4 now = MarkerColor(k);
        if (now != shown) {
            // The frame number is kept beside the time because the rhythm is counted in whole
            // frames, while the start is set in seconds.
            changes.push_back({Now() - ended, world.GetTime().FrameCount(), now});
            shown = now;
        }
    }

    // It starts at the first tenth frame after 0.34 s per degree (the delayed call runs
    // after the frame's own hooks, so at most ten frames later).
    EXPECT_GE(changes[0].after, row.danceAt - 1e-6);
    EXPECT_LE(changes[0].after, row.danceAt + 0.1 + 1e-6);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].frame % 10, 0) << "flash " << i;
        // Even entries are black and odd ones cyan, so the five changes run black, cyan, black,
        // cyan, black.
        EXPECT_EQ(changes[i].color, i % 2 == 0 ? kBlack : kCyan) << "flash " << i;
        if (i > 0) {
            EXPECT_EQ(changes[i].frame - changes[i - 1].frame, 10) << "flash " << i;
        }
    }
    for (std::size_t m = 0; m < stairs.bigStairsTr.size(); ++m) {
        if (m != k) {
            // Also fails if markers share a material, since recolouring one would then recolour
            // the others.
            EXPECT_EQ(MarkerColor(m), authored[m]) << "marker " << m;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Degrees, LadderTest, testing::ValuesIn(kLadderRows), DegreeName);

TEST_F(StairsTest, StepsTakeTheSeriesMaterialsInTurn) {
    world.Frame(kStep);
    auto series = std::make_shared<qv::tarn::globalDefines::MaterialList>();
    for (int i = 0; i < 11; ++i) {
        series->push_back(std::make_shared<cw::Material>("rank " + std::to_string(i)));
    }
    EventManager::UserMaterialLoad(series);
    // Without the exact count, an empty list of steps would let the loop below pass with nothing
    // checked.
    ASSERT_EQ(stairs.stairsTr.size(), 59u);
    for (std::size_t i = 0; i < stairs.stairsTr.size(); ++i) {
        // Compares the material objects themselves, not their look. The series starts over after
        // eleven steps: step 11 takes entry 0 again, and the last, step 58, takes entry 3.
        EXPECT_EQ(StepRenderer(i).GetMaterial(), (*series)[i % 11]) << "step " << i;
    }
}

} // namespace
} // namespace levelendtest
