// The shop's series thumbnails: one per offered series, named after it, drawn from its own
// rank colours with anti-aliased edges.
#include "ui/SeriesThumbnails.h"

#include "defines/MaterialSeries.h"
#include "platform/render/MaterialFile.h"
#include "platform/services/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qv::tarn::globalDefines::kOfferedSeriesCount;
using qv::tarn::globalDefines::MaterialList;
using qv::tarn::globalDefines::MaterialTypes;
using qv::tarn::globalDefines::MaterialTypesName;
using qv::tarn::globalDefines::SeriesName;
using qv::tarn::globalDefines::SeriesStartNumber;

// Checks thumbnails by sampling their pixels instead of comparing whole pictures. The category
// test draws from the real material files and asks which rank each cell's middle resembles most;
// the other two draw from lists made by Plain, where the expected colours are known exactly.
// ThumbnailCellCentre turns a cell index into the point to sample, and kThumbnailRanks says which
// rank that cell shows.
float Distance(const cw::Vec4& a, const cw::Vec4& b) {
    // Narrowing to Vec3 drops alpha, so only the colour counts.
    return glm::length(cw::Vec3{a} - cw::Vec3{b});
}

cw::Vec4 PixelAt(const cw::Sprite& sprite, cw::Vec2 p) {
    return sprite.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

MaterialList Plain(std::initializer_list<cw::Vec4> colors) {
    MaterialList list;
    for (const cw::Vec4& c : colors) {
        auto m = std::make_shared<cw::Material>();
        m->SetColor(c);
        m->SetGloss(0.0f);
        list.push_back(std::move(m));
    }
    return list;
}

struct SeriesThumbnailsTest : testing::Test {
    cw::Resources assets{CUBEWAY_ASSET_DIR};
};

TEST_F(SeriesThumbnailsTest, EachCategoryGetsItsSixSeriesInOrderShowingTheirOwnRanks) {
    for (const MaterialTypes category :
         {MaterialTypes::Default, MaterialTypes::Epic, MaterialTypes::Gorgeous}) {
        const auto thumbnails = CategoryThumbnails(assets, category);
        ASSERT_EQ(thumbnails.size(), static_cast<std::size_t>(kOfferedSeriesCount));
        for (std::int32_t s = 0; s < kOfferedSeriesCount; ++s) {
            const cw::Sprite& sprite = *thumbnails[static_cast<std::size_t>(s)];
            EXPECT_EQ(sprite.Name(), SeriesName(category, s));
            EXPECT_EQ(sprite.Width(), kThumbnailSize);
            EXPECT_EQ(sprite.Height(), kThumbnailSize);

            // The middle of each grid cube is nearer to its own rank's colour than to any
            // other rank of the series.
            MaterialList ranks;
            for (std::int32_t r = 0; r < 11; ++r) {
                // The sprite's name doubles as the folder name, and a series' files are numbered
                // without a gap: a start of n gives n to n + 10 for ranks 0 to 10.
                ranks.push_back(*cw::LoadMaterial(
                                     assets, "Cubes/" + std::string(MaterialTypesName(category)) +
                                                 "/" + sprite.Name() + "/New Material " +
                                                 std::to_string(SeriesStartNumber(category, s) + r))
                                     .value);
            }
            for (std::size_t cell = 0; cell < kThumbnailRanks.size(); ++cell) {
                const cw::Vec4 seen = PixelAt(sprite, ThumbnailCellCentre(static_cast<int>(cell)));
                // Looking for the nearest rank, not an exact match, leaves room for shading. The
                // strict comparison keeps the lower rank on a tie, so two ranks of equal colour
                // would fail the higher one's cell.
                std::size_t nearest = 0;
                for (std::size_t r = 1; r < ranks.size(); ++r) {
                    if (Distance(seen, ranks[r]->GetColor()) <
                        Distance(seen, ranks[nearest]->GetColor())) {
                        nearest = r;
                    }
                }
                EXPECT_EQ(nearest, static_cast<std::size_t>(kThumbnailRanks[cell]))
                    << sprite.Name() << " cell " << cell;
            }
        }
    }
}

TEST_F(SeriesThumbnailsTest, EdgesAreBlendedNotStepped) {
    const cw::Vec4 red{0.9f, 0.1f, 0.1f, 1.0f};
    // With one colour for all eleven ranks, differences between pixels come from the drawing and
    // not from the ranks.
    const auto sprite =
        DrawSeriesThumbnail("red", Plain({red, red, red, red, red, red, red, red, red, red, red}));
    // The rounded outer corner fades out through partly covered pixels.
    EXPECT_EQ(sprite->GetPixel(0, 0).w, 0.0f);
    EXPECT_EQ(sprite->GetPixel(kThumbnailSize / 2, kThumbnailSize / 2).w, 1.0f);
    int partial = 0;
    // Walks the diagonal inwards from the corner; a hard edge would jump from alpha 0 to 1 and
    // leave nothing to count.
    for (int i = 0; i < 20; ++i) {
        const float a = sprite->GetPixel(i, i).w;
        partial += a > 0.05f && a < 0.95f ? 1 : 0;
    }
    EXPECT_GE(partial, 1);

    // A cube's left side, where it does not fall on a pixel boundary, crosses a pixel
    // whose colour lies between the background's on its left and the rim's on its right.
    const cw::Vec2 centre = ThumbnailCellCentre(1);
    const int y = static_cast<int>(centre.y);
    int mixed = 0;
    for (int x = static_cast<int>(centre.x) - 30; x < static_cast<int>(centre.x); ++x) {
        const cw::Vec3 left{sprite->GetPixel(x - 1, y)};
        const cw::Vec3 here{sprite->GetPixel(x, y)};
        const cw::Vec3 right{sprite->GetPixel(x + 1, y)};
        const cw::Vec3 step = right - left;
        // Skips flat stretches, where both neighbours look alike; this also keeps the division
        // below away from zero.
        if (glm::length(step) < 0.2f) {
            continue;
        }
        // Projects the pixel onto the line from left to right: 0 is the left colour, 1 the right.
        // With 0.2, 0.5 and 0.8 in every channel t is 0.5 and counts as mixed, while a hard step
        // gives 0 or 1.
        const float t = glm::dot(here - left, step) / glm::dot(step, step);
        mixed += t > 0.05f && t < 0.95f ? 1 : 0;
    }
    EXPECT_GE(mixed, 1);
}

TEST_F(SeriesThumbnailsTest, AMissingRankIsDrawnGrey) {
    const cw::Vec4 blue{0.1f, 0.2f, 0.9f, 1.0f};
    MaterialList ranks = Plain({blue, blue, blue, blue, blue, blue, blue, blue, blue, blue, blue});
    // The list keeps its length and only this entry is null, so the other ranks stay at their
    // indices.
    ranks[0] = nullptr;
    const auto sprite = DrawSeriesThumbnail("blue", ranks);
    const cw::Vec4 missing = PixelAt(*sprite, ThumbnailCellCentre(0));
    const cw::Vec4 present = PixelAt(*sprite, ThumbnailCellCentre(1));
    EXPECT_LT(Distance(present, blue), 0.15f);
    // In the blue itself these two channels are 0.8 apart.
    EXPECT_NEAR(missing.x, missing.z, 0.05f); // grey: no blue cast
    EXPECT_GT(Distance(missing, blue), 0.4f);
}

} // namespace
