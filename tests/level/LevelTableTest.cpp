// The level table: authored faults are reported with file, record and field; the shipped
// table keeps the spacing, row and run-time rules and gets harder level by level.
#include "level/LevelTable.h"
#include "scenes/templates/LevelEndTemplate.h"
#include "scenes/templates/LevelTemplates.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

using Json = nlohmann::json;

// A record the loader accepts, which the tests then alter. It carries the optional "note" so that
// loading the unaltered records also shows the key is allowed; the limit test below loads records
// without it.
Json ValidRecord() {
    return {{"note", "a plain level"}, {"PlatformLength", 500},     {"GateCount", 3},
            {"CollectibleCount", 6},   {"CollectibleZMargin", 4.5}, {"HammerExists", false},
            {"EasyObstacle", true}};
}

// Exactly 20 records, so a test that edits one of them meets only the fault it put in and not the
// error about the record count.
Json ValidTable() {
    Json table = Json::array();
    for (int i = 0; i < 20; ++i) {
        table.push_back(ValidRecord());
    }
    return table;
}

// Writes text as levels.json in a fresh asset folder and loads it.
cw::Loaded<std::vector<LevelStruct>> LoadText(const std::string& text) {
    cwtest::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. A named stream would stay open while Load reads, and the text might not be on disk
    // yet.
    std::ofstream(dir.Path() / "levels.json") << text;
    return LevelTable::Load(cw::Resources(dir.Path()));
}

TEST(LevelTableTest, AuthoredFaultsNameTheFileTheRecordAndTheField) {
    struct Case {
        const char* what;
        // Receives a fresh valid table and puts in a single fault, so the expected message can be
        // complete and belong to that fault alone.
        std::function<void(Json&)> edit;
        std::string message;
    };
    // Records are counted from 0 in the messages. The keys are matched with their case, which is
    // why "Gatecount" is an unknown field although "GateCount" is present too.
    const Case cases[] = {
        {"missing field", [](Json& t) { t[7].erase("GateCount"); },
         R"(levels.json: record 7: field "GateCount": missing)"},
        {"text for a count", [](Json& t) { t[7]["GateCount"] = "3"; },
         R"(levels.json: record 7: field "GateCount": expected an integer, found "3")"},
        {"fraction for a count", [](Json& t) { t[3]["PlatformLength"] = 400.5; },
         R"(levels.json: record 3: field "PlatformLength": expected an integer, found 400.5)"},
        {"number for a flag", [](Json& t) { t[12]["HammerExists"] = 1; },
         R"(levels.json: record 12: field "HammerExists": expected true or false, found 1)"},
        {"text for a length", [](Json& t) { t[0]["CollectibleZMargin"] = "wide"; },
         R"(levels.json: record 0: field "CollectibleZMargin": expected a number, found "wide")"},
        {"misspelt field", [](Json& t) { t[2]["Gatecount"] = 4; },
         R"(levels.json: record 2: unknown field "Gatecount" (fields are PlatformLength, GateCount, CollectibleCount, CollectibleZMargin, HammerExists, EasyObstacle and note))"},
        {"record not an object", [](Json& t) { t[9] = 42; },
         R"(levels.json: record 9: expected an object of level fields, found 42)"},
        {"nineteen records", [](Json& t) { t.erase(t.size() - 1); },
         "levels.json: 19 level records; the table needs exactly 20 (level n plays record n mod "
         "20)"},
        {"twenty-one records", [](Json& t) { t.push_back(ValidRecord()); },
         "levels.json: 21 level records; the table needs exactly 20 (level n plays record n mod "
         "20)"},
        {"not a list",
         [](Json& t) {
             // A braced list holding one pair with a string key becomes a JSON object, not an
             // array, which gives the loader a top level of the wrong kind.
             t = Json{{"levels", 20}};
         },
         R"(levels.json: expected an array of 20 level records, found {"levels":20})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json table = ValidTable();
        c.edit(table);
        const auto loaded = LoadText(table.dump(2));
        EXPECT_FALSE(loaded);
        // The whole text is compared, so a change to the loader's wording or to its list of fields
        // has to be made here as well.
        EXPECT_EQ(loaded.error, c.message);
    }
}

// Values the game could not place or draw: a margin of 1e36 aborted the physics world,
// rows of 1e5 cubes or a platform of 1e6 units grew memory until the game hung.
TEST(LevelTableTest, EveryNumberOutsideWhatTheGameCanPlaceIsRefused) {
    struct Case {
        const char* field;
        // Held as Json so that one list can carry 64-bit integers and floating-point numbers and
        // hand them to the table unchanged.
        Json value;
        const char* message;
    };
    // Several counts do not fit 32 bits. The range has to be checked on the number as written:
    // 2147483648 narrowed first would become -2147483648, and the message would show a number that
    // is not in the file. The smallest 64-bit value is written as a subtraction because its digits
    // alone are too large for a signed literal.
    const Case cases[] = {
        {"PlatformLength", -5, R"("PlatformLength": must be 0 to 10000, found -5)"},
        {"PlatformLength", 1000000, R"("PlatformLength": must be 0 to 10000, found 1000000)"},
        {"PlatformLength", 2147483648, R"("PlatformLength": must be 0 to 10000, found 2147483648)"},
        {"GateCount", -1, R"("GateCount": must be 0 to 100, found -1)"},
        {"GateCount", 101, R"("GateCount": must be 0 to 100, found 101)"},
        {"GateCount", 3000000000, R"("GateCount": must be 0 to 100, found 3000000000)"},
        {"CollectibleCount", 100000, R"("CollectibleCount": must be 0 to 500, found 100000)"},
        {"CollectibleCount", 2147483647,
         R"("CollectibleCount": must be 0 to 500, found 2147483647)"},
        {"CollectibleCount", -9223372036854775807 - 1,
         R"("CollectibleCount": must be 0 to 500, found -9223372036854775808)"},
        {"CollectibleZMargin", -2.5, R"("CollectibleZMargin": must be 0 to 100, found -2.5)"},
        {"CollectibleZMargin", 100.5, R"("CollectibleZMargin": must be 0 to 100, found 100.5)"},
        {"CollectibleZMargin", 1e36, R"("CollectibleZMargin": must be 0 to 100, found 1e+36)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " = " << c.value.dump());
        Json table = ValidTable();
        table[13][c.field] = c.value;
        const auto loaded = LoadText(table.dump());
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.error, std::string("levels.json: record 13: field ") + c.message);
    }
}

TEST(LevelTableTest, TheLargestValuesLoadButNotMoreCollectiblesThanALevelCanHold) {
    Json table = ValidTable();
    // Each value sits at its limit except the gates: 8 x 500 is 4000, exactly what a level may
    // hold.
    table[4] = {{"PlatformLength", 10000},     {"GateCount", 8},       {"CollectibleCount", 500},
                {"CollectibleZMargin", 100.0}, {"HammerExists", true}, {"EasyObstacle", false}};
    // The lower limits: a record of zeros loads as well.
    table[5] = {{"PlatformLength", 0},       {"GateCount", 0},        {"CollectibleCount", 0},
                {"CollectibleZMargin", 0.0}, {"HammerExists", false}, {"EasyObstacle", false}};
    // Reaches the same 4000 the other way, with the gate count at its limit of 100 and rows of 40.
    table[6] = table[4];
    table[6]["GateCount"] = 100;
    table[6]["CollectibleCount"] = 40;
    const auto loaded = LoadText(table.dump());
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.value->at(4).CollectibleCount * loaded.value->at(4).GateCount, 4000);
    EXPECT_EQ(loaded.value->at(4).CollectibleZMargin, 100.0f);
    EXPECT_EQ(loaded.value->at(6).GateCount, 100);

    // Both numbers are within their own ranges, and only the product of 4500 is too large. The
    // error is reported under CollectibleCount and names both factors.
    table[4]["GateCount"] = 9;
    const auto tooMany = LoadText(table.dump());
    EXPECT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error, "levels.json: record 4: field \"CollectibleCount\": 9 gates x 500 "
                             "is 4500 collectibles; a level places at most 4000");
}

TEST(LevelTableTest, UnreadableOrAbsentFilesAreReportedWithTheirPlace) {
    // The colon is missing on the third line of the text. Only the file name and the line are
    // looked for, so the rest of the parser's message may change freely.
    const auto broken = LoadText("[\n  {\"PlatformLength\": 400,\n   \"GateCount\" 2}\n]\n");
    EXPECT_FALSE(broken);
    EXPECT_NE(broken.error.find("levels.json"), std::string::npos) << broken.error;
    EXPECT_NE(broken.error.find("line 3"), std::string::npos) << broken.error;

    // A folder with nothing in it stands for an absent file, which has to come back as an error
    // naming the file.
    cwtest::TempDir empty;
    const auto absent = LevelTable::Load(cw::Resources(empty.Path()));
    EXPECT_FALSE(absent);
    EXPECT_NE(absent.error.find("levels.json"), std::string::npos) << absent.error;
}

TEST(LevelTableTest, RecordsAreReadFieldByFieldAndTheSpacingRuleIsLeftToTheGenerator) {
    Json table = ValidTable();
    // Five gates on 100 units breaks the spacing rule; the generator reports that itself.
    table[11] = {{"PlatformLength", 100},   {"GateCount", 5},       {"CollectibleCount", 0},
                 {"CollectibleZMargin", 3}, {"HammerExists", true}, {"EasyObstacle", false}};
    // (100 - 64) / 5 is 7.2, far below 125, and the table still has to load.
    const auto loaded = LoadText(table.dump());
    ASSERT_TRUE(loaded) << loaded.error;
    const LevelStruct& r = loaded.value->at(11);
    EXPECT_EQ(r.PlatformLength, 100);
    EXPECT_EQ(r.GateCount, 5);
    EXPECT_EQ(r.CollectibleCount, 0);
    // The margin was written as the integer 3. Whole numbers are accepted for a length, while a
    // fraction is refused for a count.
    EXPECT_EQ(r.CollectibleZMargin, 3.0f);
    EXPECT_TRUE(r.HammerExists);
    EXPECT_FALSE(r.EasyObstacle);
    // A neighbouring record keeps its own values, so the fields of record 11 did not spill over.
    const LevelStruct& plain = loaded.value->at(0);
    EXPECT_EQ(plain.PlatformLength, 500);
    EXPECT_EQ(plain.CollectibleZMargin, 4.5f);
    EXPECT_TRUE(plain.EasyObstacle);
}

// The table the game ships.
std::vector<LevelStruct> Shipped() {
    const auto loaded = LevelTable::Load(cw::Resources(CUBEWAY_ASSET_DIR));
    // An ASSERT cannot be used in a function that returns a value. On failure the list comes back
    // empty, and the callers check for 20 records before they index it.
    EXPECT_TRUE(loaded) << loaded.error;
    return loaded ? *loaded.value : std::vector<LevelStruct>{};
}

TEST(LevelTableTest, ShippedLevelsKeepTheSpacingAndRowRulesAndRunHalfAMinuteToAMinute) {
    const auto levels = Shipped();
    ASSERT_EQ(levels.size(), 20u);
    // Taken as the length of a cube along the row: the margin between cubes has to exceed it so
    // that neighbours do not overlap.
    constexpr float kCube = 1.8f;
    int inTime = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        const LevelStruct& s = levels[i];
        // Has to stop the test, since the spacing below divides by the gate count.
        ASSERT_GE(s.GateCount, 1);
        // A length of 500 with 3 gates would give 436 / 3 = 145.3.
        const float v = static_cast<float>(s.PlatformLength - 64) / static_cast<float>(s.GateCount);
        EXPECT_GE(v, 125.0f);
        // Gate g stands at 65 + V g past the reference; its row starts at V g + V / 15.
        const float rowEnd =
            v / 15.0f + s.CollectibleZMargin * static_cast<float>(s.CollectibleCount - 1);
        // The last cube has to stand at least a cube and 3 more units before the gate, so at 60.2
        // or less. With V = 145.3 and six cubes 4.5 apart the row ends at 9.7 + 22.5 = 32.2.
        EXPECT_LE(rowEnd, 65.0f - kCube - 3.0f);
        EXPECT_GT(s.CollectibleZMargin, kCube);
        EXPECT_GE(s.CollectibleCount, 1);
        // The last gate's farthest spike (85 past it, reaching 1.5 further) ends before
        // the level end's entry, which stands 20 before the level end.
        const float lastGate = cubeway::scenes::templates::LevelLayout::kReference.z + 65.0f +
                               v * static_cast<float>(s.GateCount - 1);
        // The second half is an integer division, so an odd length loses half a unit: 600 gives
        // 599.45 and 501 gives 250.5 + 250 - 0.55 = 499.95.
        const float levelEnd = static_cast<float>(s.PlatformLength) * 0.5f +
                               static_cast<float>(s.PlatformLength / 2) - 0.55f;
        EXPECT_LT(lastGate + 85.0f + 1.5f,
                  levelEnd + cubeway::scenes::templates::LevelEndTemplate::kEntryZ - 0.5f);
        // At 12 units per second, 30 to 60 seconds means a length of 360 to 720.
        const float seconds = static_cast<float>(s.PlatformLength) / 12.0f;
        inTime += seconds >= 30.0f && seconds <= 60.0f ? 1 : 0;
    }
    // Up to five of the twenty records may fall outside that range.
    EXPECT_GE(inTime, 15) << "most levels should take 30 to 60 s at 12 units/s";
}

TEST(LevelTableTest, ShippedLevelsStartGentleAndGetHarder) {
    const auto levels = Shipped();
    ASSERT_EQ(levels.size(), 20u);
    // Record 1 is the opening level. Record 0 is left out of the loop below because level 20 is
    // the first to play it, so it is judged at the end as the finale.
    const LevelStruct& first = levels[1];
    EXPECT_TRUE(first.EasyObstacle);
    EXPECT_FALSE(first.HammerExists);
    bool hammers = false;
    bool fullSpikes = false;
    for (std::size_t i = 1; i < 20; ++i) {
        SCOPED_TRACE(testing::Message() << "level " << i);
        const LevelStruct& s = levels[i];
        EXPECT_GE(s.GateCount, first.GateCount);
        if (i > 1) {
            const LevelStruct& before = levels[i - 1];
            EXPECT_GE(s.GateCount, before.GateCount);
            // The total over the level must not drop, but a single row may get shorter: going from
            // 2 gates of 10 to 4 gates of 6 raises it from 20 to 24.
            EXPECT_GE(s.GateCount * s.CollectibleCount, before.GateCount * before.CollectibleCount);
            // Hammers and full spikes, once they come, stay.
            EXPECT_TRUE(s.HammerExists || !hammers);
            // Reads as: once a level has had full spikes, an easy one may not follow.
            EXPECT_TRUE(!s.EasyObstacle || !fullSpikes);
        }
        hammers = hammers || s.HammerExists;
        fullSpikes = fullSpikes || !s.EasyObstacle;
    }
    // Without these two checks a table that brings in neither hammers nor full spikes would pass
    // the loop, as there would be nothing to keep.
    EXPECT_TRUE(hammers);
    EXPECT_TRUE(fullSpikes);
    // The loop also accepts a gate count that stays the same throughout, so real growth from first
    // to last is asked for here.
    EXPECT_GT(levels[19].GateCount, first.GateCount);
    // Levels 20, 40, ... are at least as hard as level 19.
    const LevelStruct& finale = levels[0];
    EXPECT_GE(finale.GateCount, levels[19].GateCount);
    EXPECT_GE(finale.GateCount * finale.CollectibleCount,
              levels[19].GateCount * levels[19].CollectibleCount);
    EXPECT_TRUE(finale.HammerExists);
    EXPECT_FALSE(finale.EasyObstacle);
}

} // namespace
