// The authored material series: every file of the 18 offered series loads, each value
// label is readable on its cube, the ranks of a series are told apart at a glance, and the
// Colorblind series stays distinguishable under the three dichromacies.
#include "ColourScience.h"

#include "defines/MaterialSeries.h"
#include "platform/render/MaterialFile.h"
#include "platform/services/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace uitest {
namespace {

using qv::tarn::globalDefines::kOfferedSeriesCount;
using qv::tarn::globalDefines::kSeriesMaterialCount;
using qv::tarn::globalDefines::MaterialTypes;
using qv::tarn::globalDefines::MaterialTypesName;
using qv::tarn::globalDefines::SeriesName;
using qv::tarn::globalDefines::SeriesStartNumber;

// WCAG AA for normal text: the value labels are small and seen on moving cubes.
constexpr double kMinLabelContrast = 4.5;
// CIEDE2000 of about 1 is a just-noticeable difference side by side; colours that are to be
// named apart at a glance, on shaded moving cubes, need about ten times that.
constexpr double kMinRankDifference = 10.0;
// The Colorblind series promises more: a clearly different colour for every pair of ranks
// also after the colour-vision simulation, which itself only approximates a real viewer.
constexpr double kMinColorblindDifference = 15.0;
// Its neighbouring ranks, the ones that meet in merges, differ in lightness too (CIELAB L*),
// which every kind of colour vision sees.
constexpr double kMinNeighbourLightness = 20.0;

struct Series {
    MaterialTypes category;
    std::int32_t index;
};

void PrintTo(const Series& s, std::ostream* os) {
    *os << MaterialTypesName(s.category) << "/" << SeriesName(s.category, s.index);
}

std::vector<Series> OfferedSeries() {
    std::vector<Series> all;
    for (const MaterialTypes c :
         {MaterialTypes::Default, MaterialTypes::Epic, MaterialTypes::Gorgeous}) {
        for (std::int32_t i = 0; i < kOfferedSeriesCount; ++i) {
            all.push_back({c, i});
        }
    }
    return all;
}

std::string SeriesPath(const Series& s, std::int32_t rank) {
    return "Cubes/" + std::string(MaterialTypesName(s.category)) + "/" +
           std::string(SeriesName(s.category, s.index)) + "/New Material " +
           std::to_string(SeriesStartNumber(s.category, s.index) + rank);
}

// The eleven materials of a series, rank 0 first; a file that fails is reported.
std::vector<std::shared_ptr<cw::Material>> LoadSeries(const Series& s) {
    const cw::Resources assets(CUBEWAY_ASSET_DIR);
    std::vector<std::shared_ptr<cw::Material>> ranks;
    for (std::int32_t r = 0; r < kSeriesMaterialCount; ++r) {
        auto loaded = cw::LoadMaterial(assets, SeriesPath(s, r));
        EXPECT_TRUE(loaded) << loaded.error;
        ranks.push_back(loaded ? *loaded.value : std::make_shared<cw::Material>());
    }
    return ranks;
}

struct SeriesAssets : testing::TestWithParam<Series> {};

TEST_P(SeriesAssets, ElevenFilesLoadWithDistinctNames) {
    const auto ranks = LoadSeries(GetParam());
    std::set<std::string> names;
    for (const auto& m : ranks) {
        names.insert(m->Name());
        EXPECT_TRUE(m->HasColor(cw::kLabelColor)) << m->Name();
        EXPECT_EQ(m->GetColor().w, 1.0f) << m->Name() << " is see-through";
    }
    EXPECT_EQ(names.size(), ranks.size());
}

TEST_P(SeriesAssets, EveryValueLabelIsReadableOnItsCube) {
    for (const auto& m : LoadSeries(GetParam())) {
        const double ratio = ContrastRatio(m->GetColor(cw::kLabelColor), m->GetColor());
        EXPECT_GE(ratio, kMinLabelContrast) << m->Name();
    }
}

TEST_P(SeriesAssets, EveryPairOfRanksDiffersAtAGlance) {
    const auto ranks = LoadSeries(GetParam());
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        for (std::size_t j = i + 1; j < ranks.size(); ++j) {
            const double d = Ciede2000(LabOf(ranks[i]->GetColor()), LabOf(ranks[j]->GetColor()));
            EXPECT_GE(d, kMinRankDifference) << ranks[i]->Name() << " and " << ranks[j]->Name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Offered, SeriesAssets, testing::ValuesIn(OfferedSeries()),
                         [](const auto& row) {
                             return std::string(MaterialTypesName(row.param.category)) +
                                    std::string(SeriesName(row.param.category, row.param.index));
                         });

struct ColorblindSeries : testing::TestWithParam<Vision> {};

TEST_P(ColorblindSeries, EveryPairOfRanksStaysDistinguishable) {
    const Vision vision = GetParam();
    const auto ranks = LoadSeries({MaterialTypes::Epic, 5});
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        for (std::size_t j = i + 1; j < ranks.size(); ++j) {
            const double d = Ciede2000(LabSeen(ranks[i]->GetColor(), vision),
                                       LabSeen(ranks[j]->GetColor(), vision));
            EXPECT_GE(d, kMinColorblindDifference)
                << ranks[i]->Name() << " and " << ranks[j]->Name() << " under "
                << VisionName(vision);
        }
    }
}

TEST_P(ColorblindSeries, NeighbouringRanksDifferInLightness) {
    const Vision vision = GetParam();
    const auto ranks = LoadSeries({MaterialTypes::Epic, 5});
    for (std::size_t i = 0; i + 1 < ranks.size(); ++i) {
        const double dl =
            LabSeen(ranks[i]->GetColor(), vision).L - LabSeen(ranks[i + 1]->GetColor(), vision).L;
        EXPECT_GE(std::abs(dl), kMinNeighbourLightness)
            << ranks[i]->Name() << " and " << ranks[i + 1]->Name() << " under "
            << VisionName(vision);
    }
}

INSTANTIATE_TEST_SUITE_P(Visions, ColorblindSeries,
                         testing::Values(Vision::Normal, Vision::Protanopia, Vision::Deuteranopia,
                                         Vision::Tritanopia),
                         [](const auto& row) {
                             std::string name = VisionName(row.param);
                             return name == "normal vision" ? std::string("normal") : name;
                         });

// The judgements above rest on the measures being right: published reference values.
TEST(ColourScience, Ciede2000MatchesReferencePairs) {
    struct Pair {
        Lab p;
        Lab q;
        double expected;
    };
    // From Sharma, Wu and Dalal's CIEDE2000 test data (pairs 1, 7, 17 and 25).
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const Pair& pair : pairs) {
        EXPECT_NEAR(Ciede2000(pair.p, pair.q), pair.expected, 1e-4);
        EXPECT_NEAR(Ciede2000(pair.q, pair.p), pair.expected, 1e-4);
    }
}

TEST(ColourScience, ContrastAndLabMatchKnownColours) {
    EXPECT_NEAR(ContrastRatio(cw::Vec4{1.0f}, cw::Vec4{0.0f, 0.0f, 0.0f, 1.0f}), 21.0, 1e-9);
    // #777777 on white is the well-known 4.48:1 that just fails AA.
    const float grey = 0x77 / 255.0f;
    EXPECT_NEAR(ContrastRatio(cw::Vec4{grey, grey, grey, 1.0f}, cw::Vec4{1.0f}), 4.48, 0.01);
    const Lab red = LabOf(cw::Vec4{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(red.L, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.01);
    EXPECT_NEAR(red.b, 67.20, 0.01);
}

TEST(ColourScience, DichromatsLoseTheirMissingAxis) {
    // A red and a green that normal vision tells apart at once nearly merge for protanopes
    // and deuteranopes, who lack the red-green axis, but not for tritanopes.
    const cw::Vec4 red{0.80f, 0.30f, 0.10f, 1.0f};
    const cw::Vec4 green{0.45f, 0.50f, 0.10f, 1.0f};
    const double normal = Ciede2000(LabOf(red), LabOf(green));
    EXPECT_GT(normal, 20.0);
    EXPECT_LT(Ciede2000(LabSeen(red, Vision::Protanopia), LabSeen(green, Vision::Protanopia)),
              normal / 2.0);
    EXPECT_LT(Ciede2000(LabSeen(red, Vision::Deuteranopia), LabSeen(green, Vision::Deuteranopia)),
              normal / 2.0);
    EXPECT_GT(Ciede2000(LabSeen(red, Vision::Tritanopia), LabSeen(green, Vision::Tritanopia)),
              normal / 2.0);
    // Pure white is seen as white by everyone.
    for (const Vision v : {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
        EXPECT_NEAR(LabSeen(cw::Vec4{1.0f}, v).L, 100.0, 0.1) << VisionName(v);
    }
}

} // namespace
} // namespace uitest
