/*
 * Loads the materials of a series and paints a selection of them into a sprite. CategoryThumbnails
 * asks for one sprite per series, MakeSeriesThumbnail gathers the materials in rank order, and
 * DrawSeriesThumbnail hands the sprite a painter that lays down the background and then the cubes.
 * A material that failed to load travels as a null entry and becomes grey only when it is drawn.
 */
#include "ui/SeriesThumbnails.h"

#include "defines/MaterialSeries.h"
#include "platform/render/MaterialFile.h"
#include "platform/services/Log.h"
#include "platform/ui/SpritePainter.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace {

using qv::tarn::globalDefines::kOfferedSeriesCount;
using qv::tarn::globalDefines::kSeriesMaterialCount;
using qv::tarn::globalDefines::MaterialList;
using qv::tarn::globalDefines::MaterialTypes;
using qv::tarn::globalDefines::MaterialTypesName;
using qv::tarn::globalDefines::SeriesName;
using qv::tarn::globalDefines::SeriesStartNumber;

// Layout of the grid inside the sprite.
constexpr float kMargin = 18.0f;
constexpr float kGap = 10.0f;
// Two margins and two gaps are taken off the width and the rest is split in three: (192 - 36 - 20)
// / 3 is about 45.3 pixels.
constexpr float kCell = (static_cast<float>(kThumbnailSize) - 2.0f * kMargin - 2.0f * kGap) / 3.0f;
constexpr float kCubeRadius = 10.0f;
constexpr float kRimWidth = 2.5f;

// The colour drawn for a rank whose material is missing.
const cw::Material& MissingMaterial() {
    // MaterialOf returns a reference to this material, so it has to outlive the call; the static
    // is built once, on first use.
    static const cw::Material grey = [] {
        cw::Material m("missing");
        m.SetColor(cw::Vec4{0.6f, 0.6f, 0.62f, 1.0f});
        m.SetGloss(0.0f);
        return m;
    }();
    return grey;
}

cw::Vec4 Mix(const cw::Vec4& a, const cw::Vec4& b, float t) {
    // At t = 0 the result is a and at t = 1 it is b. Alpha is mixed as well, so callers pass
    // opaque colours to get an opaque result.
    return a + (b - a) * t;
}

cw::Vec4 Opaque(cw::Vec4 c) {
    c.w = 1.0f;
    return c;
}

const cw::Material& MaterialOf(const MaterialList& ranks, int rank) {
    // A negative rank turns into a huge unsigned number and fails the bounds test, so it yields
    // the grey material like a rank past the end.
    const auto r = static_cast<std::size_t>(rank);
    return r < ranks.size() && ranks[r] ? *ranks[r] : MissingMaterial();
}

// A pale wash of the series' average colour, lighter at the top.
void DrawBackground(cw::SpritePainter& paint, const MaterialList& ranks) {
    cw::Vec4 sum{0.0f};
    for (int rank : kThumbnailRanks) {
        // Alpha is forced to 1 before summing so that the average is opaque too. Missing ranks
        // count as grey, which keeps the divisor the same for each series.
        sum += Opaque(MaterialOf(ranks, rank).GetColor());
    }
    const cw::Vec4 average = sum / static_cast<float>(kThumbnailRanks.size());
    const cw::Vec4 white{1.0f};
    const float size = static_cast<float>(kThumbnailSize);
    // An average channel of 0.5 becomes 0.91 at the top and 0.81 at the bottom.
    paint.FillRoundedRectGradient({0.0f, 0.0f}, {size, size}, 28.0f, Mix(average, white, 0.82f),
                                  Mix(average, white, 0.62f));
}

void DrawCube(cw::SpritePainter& paint, cw::Vec2 centre, const cw::Material& material) {
    const cw::Vec2 half{kCell * 0.5f};
    const cw::Vec2 min = centre - half;
    const cw::Vec2 max = centre + half;
    const cw::Vec4 base = Opaque(material.GetColor());
    const cw::Vec4 white{1.0f};
    const cw::Vec4 black{0.0f, 0.0f, 0.0f, 1.0f};

    // A glow for materials that give off light, a soft shadow for the others.
    if (material.Emission() > 0.0f) {
        const cw::Vec4 glow{base.x, base.y, base.z, 0.45f * material.Emission()};
        // Painted before the body, so only the 4 pixels that stick out on each side stay visible.
        // The radius grows by the same 4 to keep the corners parallel.
        paint.FillRoundedRect(min - cw::Vec2{4.0f}, max + cw::Vec2{4.0f}, kCubeRadius + 4.0f, glow);
    } else {
        // Sprite y grows downwards, so the offset of 3 lets the shadow show below the cube.
        paint.FillRoundedRect(min + cw::Vec2{0.0f, 3.0f}, max + cw::Vec2{0.0f, 3.0f}, kCubeRadius,
                              cw::Vec4{0.0f, 0.0f, 0.0f, 0.18f});
    }
    paint.FillRoundedRectGradient(min, max, kCubeRadius, Mix(base, white, 0.16f),
                                  Mix(base, black, 0.12f));
    // A material without an edge colour of its own gets a rim 30 percent darker than its base
    // colour.
    const cw::Vec4 rim = material.HasColor(cw::kEdgeColor)
                             ? Opaque(material.GetColor(cw::kEdgeColor))
                             : Mix(base, black, 0.3f);
    paint.StrokeRoundedRect(min, max, kCubeRadius, kRimWidth, rim);

    // Gloss shows as a highlight along the top edge.
    const float gloss = std::clamp(material.Gloss(), 0.0f, 1.0f);
    // Without this test a matt material would still get a highlight, because the alpha below
    // starts at 0.15.
    if (gloss > 0.0f) {
        // The strip is 6 pixels high, so a radius of 3 rounds its ends fully. Its alpha runs up to
        // 0.5 at full gloss.
        paint.FillRoundedRect(min + cw::Vec2{6.0f, 5.0f}, cw::Vec2{max.x - 6.0f, min.y + 11.0f},
                              3.0f, cw::Vec4{1.0f, 1.0f, 1.0f, 0.15f + 0.35f * gloss});
    }
}

} // namespace

cw::Vec2 ThumbnailCellCentre(int cell) {
    // Cell 5 gives column 2 and row 1, so its centre lies at about (151.3, 96).
    const auto column = static_cast<float>(cell % 3);
    const auto row = static_cast<float>(cell / 3);
    return {kMargin + column * (kCell + kGap) + kCell * 0.5f,
            kMargin + row * (kCell + kGap) + kCell * 0.5f};
}

cw::SharedSprite DrawSeriesThumbnail(const std::string& name, const MaterialList& ranks) {
    // The painter captures its own copy of the list, so it does not depend on the caller's list
    // staying alive; MakeSeriesThumbnail passes a local one.
    return std::make_shared<cw::Sprite>(
        name, kThumbnailSize, kThumbnailSize, [ranks](cw::Sprite& sprite) {
            cw::SpritePainter paint(sprite);
            DrawBackground(paint, ranks);
            for (std::size_t cell = 0; cell < kThumbnailRanks.size(); ++cell) {
                // Cell and rank differ once the grid skips a rank: cell 4 shows rank 5.
                DrawCube(paint, ThumbnailCellCentre(static_cast<int>(cell)),
                         MaterialOf(ranks, kThumbnailRanks[cell]));
            }
        });
}

cw::SharedSprite MakeSeriesThumbnail(const cw::Resources& resources, MaterialTypes category,
                                     std::int32_t series) {
    const std::string name(SeriesName(category, series));
    const std::int32_t start = SeriesStartNumber(category, series);
    MaterialList ranks;
    for (std::int32_t rank = 0; rank < kSeriesMaterialCount; ++rank) {
        // File numbers continue from the series' start number: with a start of 12, rank 3 is read
        // from "New Material 15".
        const std::string path = fmt::format("Cubes/{}/{}/New Material {}",
                                             MaterialTypesName(category), name, start + rank);
        auto material = cw::LoadMaterial(resources, path);
        if (!material) {
            cw::GetLogger("ui").Warning("thumbnail of {}: rank {} drawn grey: {}", name, rank,
                                        material.error);
        }
        // A failed load still takes up an entry, because the position in the list is the rank;
        // leaving it out would shift the later materials down by one.
        ranks.push_back(material ? std::move(*material.value) : nullptr);
    }
    return DrawSeriesThumbnail(name, ranks);
}

std::vector<cw::SharedSprite> CategoryThumbnails(const cw::Resources& resources,
                                                 MaterialTypes category) {
    std::vector<cw::SharedSprite> thumbnails;
    for (std::int32_t series = 0; series < kOfferedSeriesCount; ++series) {
        thumbnails.push_back(MakeSeriesThumbnail(resources, category, series));
    }
    return thumbnails;
}
