// The level table loader on arbitrary file content: the bytes are parsed as JSON the way
// the resources read levels.json, then checked as a table.
#include "fuzz/FuzzCheck.h"
#include "level/LevelTable.h"

#include <cmath>

namespace {
constexpr std::string_view kFile = "levels.json";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = cw::Resources::ParseJson(fuzz::Text(data, size), kFile);
    if (!document) {
        fuzz::RequireNamesFile(document.error, kFile);
        return 0;
    }
    const auto table = LevelTable::Parse(*document.value, kFile);
    if (!table) {
        fuzz::RequireNamesFile(table.error, kFile);
        return 0;
    }
    fuzz::Require(table.value->size() == LevelTable::kRecordCount, "a table of the wrong size");
    for (const LevelStruct& level : *table.value) {
        fuzz::Require(level.PlatformLength >= 0 && level.GateCount >= 0 &&
                          level.CollectibleCount >= 0,
                      "a negative count in a loaded record");
        fuzz::Require(std::isfinite(level.CollectibleZMargin) && level.CollectibleZMargin >= 0.0f,
                      "a negative or infinite margin in a loaded record");
    }
    return 0;
}
