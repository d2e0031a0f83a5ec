/*
 * Tries to load each present material file of every category and offered series, using the path
 * pattern MaterialManager loads from, and returns the first error found. A change to that pattern
 * has to be made in both places, or this check would skip the files as absent.
 */
#include "ui/MaterialFileCheck.h"

#include "defines/MaterialSeries.h"
#include "defines/MaterialTypes.h"
#include "platform/render/MaterialFile.h"

#include <fmt/format.h>

using qv::tarn::globalDefines::kOfferedSeriesCount;
using qv::tarn::globalDefines::kSeriesMaterialCount;
using qv::tarn::globalDefines::MaterialTypes;

std::optional<std::string> CheckMaterialFiles(const cw::Resources& resources) {
    for (std::int32_t c = 0; c < static_cast<std::int32_t>(MaterialTypes::Length); ++c) {
        const auto category = static_cast<MaterialTypes>(c);
        for (std::int32_t series = 0; series < kOfferedSeriesCount; ++series) {
            const std::int32_t start = qv::tarn::globalDefines::SeriesStartNumber(category, series);
            for (std::int32_t n = start; n < start + kSeriesMaterialCount; ++n) {
                const std::string path =
                    fmt::format("Cubes/{}/{}/New Material {}",
                                qv::tarn::globalDefines::MaterialTypesName(category),
                                qv::tarn::globalDefines::SeriesName(category, series), n);
                // The path is kept without its extension because LoadMaterial takes it that way;
                // only the existence test needs ".json".
                if (!resources.Exists(path + ".json")) {
                    continue;
                }
                // The loaded material is dropped at once; only its error matters here.
                if (auto material = cw::LoadMaterial(resources, path); !material) {
                    return material.error;
                }
            }
        }
    }
    return std::nullopt;
}
