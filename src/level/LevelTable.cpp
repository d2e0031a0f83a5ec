/*
 * Turns a JSON document into a full set of level records, or into one message about the first
 * fault met. Load fetches the document and hands it to Parse, which checks the outer shape and the
 * count, then passes each element to ReadRecord; that runs a RecordReader over the fields and
 * fills a slot made beforehand. Faults travel as optional strings in which an empty one means
 * good, and the first ends the load, so a caller gets a whole table or none.
 */
#include "level/LevelTable.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using Json = nlohmann::json;
using Table = cw::Loaded<std::vector<LevelStruct>>;

constexpr const char* kNoteField = "note";
// Must name each field that ReadRecord reads: one read but not listed here would be refused as
// unknown. The message in Unknown spells the same names out again.
constexpr const char* kFields[] = {"PlatformLength",     "GateCount",    "CollectibleCount",
                                   "CollectibleZMargin", "HammerExists", "EasyObstacle"};

constexpr std::size_t kLongestShown = 40;

// Appends value as compact JSON until text holds more than kLongestShown characters. Each
// array or object adds a bracket before it goes deeper, so the walk stops at that depth
// however deep the value nests (a dump of all of it recurses once per level).
void AppendShown(const Json& value, std::string& text) {
    // A scalar is appended whole, so one long string can overshoot the limit by far; Shown does
    // the cutting.
    if (!value.is_structured()) {
        text += value.dump();
        return;
    }
    const bool array = value.is_array();
    text += array ? '[' : '{';
    bool first = true;
    for (const auto& [key, element] : value.items()) {
        // Leaving here skips the closing bracket, which does no harm: the text is already over the
        // limit, so Shown cuts it and adds dots.
        if (text.size() > kLongestShown) {
            return;
        }
        text += first ? "" : ",";
        first = false;
        if (!array) {
            text += Json(key).dump();
            text += ':';
        }
        AppendShown(element, text);
    }
    text += array ? ']' : '}';
}

// How a value reads in a message: as JSON, shortened when it is long.
std::string Shown(const Json& value) {
    std::string text;
    AppendShown(value, text);
    // Text of exactly 40 characters stays whole; 41 become 40 plus the dots.
    if (text.size() > kLongestShown) {
        text.resize(kLongestShown);
        text += "...";
    }
    return text;
}

// Reads one field of a record into out; on a fault returns what is wrong with it.
class RecordReader {
public:
    // Keeps a reference and a view, not copies, so the record and the file name must outlive the
    // reader.
    RecordReader(const Json& record, std::string_view file, std::size_t index)
        : record_(record), file_(file), index_(index) {}

    // An integer field from 0 to most.
    std::optional<std::string> Count(const char* field, std::int32_t most,
                                     std::int32_t& out) const {
        const Json* value = Find(field);
        if (!value) {
            return Fault(field, "missing");
        }
        // True for signed and unsigned integers alike, but not for 3.0, which JSON parsing stores
        // as a floating-point number.
        if (!value->is_number_integer()) {
            return Fault(field, "expected an integer, found " + Shown(*value));
        }
        // Unsigned and signed JSON integers are compared without converting either.
        const bool inRange =
            value->is_number_unsigned()
                ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(most)
                : value->get<std::int64_t>() >= 0 && value->get<std::int64_t>() <= most;
        if (!inRange) {
            return Fault(field, fmt::format("must be 0 to {}, found {}", most, Shown(*value)));
        }
        // Narrowing is harmless only after the range check: 4294967297 would otherwise arrive as
        // 1.
        out = value->get<std::int32_t>();
        return std::nullopt;
    }

    // A number field from 0 to most.
    std::optional<std::string> Length(const char* field, float most, float& out) const {
        const Json* value = Find(field);
        if (!value) {
            return Fault(field, "missing");
        }
        if (!value->is_number()) {
            return Fault(field, "expected a number, found " + Shown(*value));
        }
        const auto wide = value->get<double>();
        // Phrased as "not inside the range" so that a NaN, which fails both comparisons, is
        // refused too.
        if (!(wide >= 0.0 && wide <= static_cast<double>(most))) {
            return Fault(field, fmt::format("must be 0 to {}, found {}", most, Shown(*value)));
        }
        out = static_cast<float>(wide);
        return std::nullopt;
    }

    // The collectibles a whole level places, gates times rows, within the level's limit.
    std::optional<std::string> LevelCollectibles(const LevelStruct& level) const {
        // Fields that pass their own limits can still fail together: 100 gates x 40 cubes is 4,000
        // and passes, 100 x 41 is 4,100 and does not.
        const auto placed = static_cast<std::int64_t>(level.GateCount) * level.CollectibleCount;
        if (placed > LevelTable::kMaxLevelCollectibles) {
            return Fault("CollectibleCount",
                         fmt::format("{} gates x {} is {} collectibles; a level places at most {}",
                                     level.GateCount, level.CollectibleCount, placed,
                                     LevelTable::kMaxLevelCollectibles));
        }
        return std::nullopt;
    }

    // Takes only JSON true or false; 0, 1 and "true" are refused, and out is then left as it was.
    std::optional<std::string> Flag(const char* field, bool& out) const {
        const Json* value = Find(field);
        if (!value) {
            return Fault(field, "missing");
        }
        if (!value->is_boolean()) {
            return Fault(field, "expected true or false, found " + Shown(*value));
        }
        out = value->get<bool>();
        return std::nullopt;
    }

    // A field that no LevelStruct member reads is most likely a misspelt one.
    std::optional<std::string> Unknown() const {
        for (const auto& [key, value] : record_.items()) {
            // The note's key is accepted whatever its value, since nothing checks the type.
            bool known = key == kNoteField;
            for (const char* field : kFields) {
                known = known || key == field;
            }
            if (!known) {
                return fmt::format("{}: record {}: unknown field \"{}\" (fields are "
                                   "PlatformLength, GateCount, CollectibleCount, "
                                   "CollectibleZMargin, HammerExists, EasyObstacle and note)",
                                   file_, index_, key);
            }
        }
        return std::nullopt;
    }

private:
    // Null means the field is absent. A field present with a JSON null is still found, so it is
    // reported as the wrong type, not as missing.
    const Json* Find(const char* field) const {
        const auto it = record_.find(field);
        return it == record_.end() ? nullptr : &*it;
    }
    // Index counts from 0, so the fourth record reads: levels.json: record 3: field "GateCount":
    // missing.
    std::string Fault(const char* field, const std::string& what) const {
        return fmt::format("{}: record {}: field \"{}\": {}", file_, index_, field, what);
    }

    const Json& record_;
    std::string_view file_;
    std::size_t index_;
};

std::optional<std::string> ReadRecord(const Json& record, std::string_view file, std::size_t index,
                                      LevelStruct& out) {
    if (!record.is_object()) {
        return fmt::format("{}: record {}: expected an object of level fields, found {}", file,
                           index, Shown(record));
    }
    const RecordReader read(record, file, index);
    // All the reads in the list run, in this order, before the loop looks at any result, so out
    // may be partly filled when a fault is returned. Unknown comes last, so a misspelt required
    // field is reported as missing under its right name.
    for (auto fault :
         {read.Count("PlatformLength", LevelTable::kMaxPlatformLength, out.PlatformLength),
          read.Count("GateCount", LevelTable::kMaxGateCount, out.GateCount),
          read.Count("CollectibleCount", LevelTable::kMaxCollectibleCount, out.CollectibleCount),
          read.Length("CollectibleZMargin", LevelTable::kMaxCollectibleZMargin,
                      out.CollectibleZMargin),
          read.Flag("HammerExists", out.HammerExists), read.Flag("EasyObstacle", out.EasyObstacle),
          read.Unknown()}) {
        if (fault) {
            return fault;
        }
    }
    // Reached only when each field is present and in range, so the product is taken from checked
    // values.
    return read.LevelCollectibles(out);
}

} // namespace

Table LevelTable::Load(const cw::Resources& resources, std::string_view path) {
    auto document = resources.ReadJson(path);
    if (!document) {
        // The resource loader's message already names the file (and line and column).
        return Table::Fail(document.error);
    }
    return Parse(*document.value, path);
}

Table LevelTable::Parse(const nlohmann::json& document, std::string_view fileName) {
    if (!document.is_array()) {
        return Table::Fail(fmt::format("{}: expected an array of {} level records, found {}",
                                       fileName, kRecordCount, Shown(document)));
    }
    // Must precede the loop, which indexes the document up to kRecordCount without a check of its
    // own.
    if (document.size() != kRecordCount) {
        return Table::Fail(fmt::format("{}: {} level records; the table needs exactly {} (level n "
                                       "plays record n mod {})",
                                       fileName, document.size(), kRecordCount, kRecordCount));
    }
    std::vector<LevelStruct> records(kRecordCount);
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        if (auto fault = ReadRecord(document[i], fileName, i, records[i])) {
            return Table::Fail(std::move(*fault));
        }
    }
    return {std::move(records), {}};
}
