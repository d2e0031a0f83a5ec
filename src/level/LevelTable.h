#pragma once

// The level table: twenty LevelStruct records read from the authored JSON asset. Level n
// plays record n mod 20, so the table must hold exactly twenty.
//
// The asset is a JSON array of objects, one per record, with the fields of LevelStruct
// under their own names and an optional designer's "note" string that is not read.
// Authored faults (unreadable JSON, a wrong record count, a missing, mistyped, unknown or
// negative field) come back as one message naming the file, the record and the field.
#include "level/LevelStruct.h"
#include "platform/services/Resources.h"

#include <cstddef>
#include <string_view>
#include <vector>

class LevelTable {
public:
    LevelTable() = delete;

    // The asset path of the shipped table.
    static constexpr const char* kAssetPath = "levels.json";
    // Records the table must hold: one per level mod 20.
    static constexpr std::size_t kRecordCount = 20;

    // Reads and checks the table at path below the resources' root.
    static cw::Loaded<std::vector<LevelStruct>> Load(const cw::Resources& resources,
                                                     std::string_view path = kAssetPath);
    // Checks an already parsed document; fileName only names the source in messages.
    static cw::Loaded<std::vector<LevelStruct>> Parse(const nlohmann::json& document,
                                                      std::string_view fileName);
};
