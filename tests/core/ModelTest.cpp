// The player model on the key-value store: what a first run leaves in the store, how
// stored values load (and which are mended), the inventory record, the two level-end
// formulas and the handlers.
#include "core/Model.h"
#include "core/EventManager.h"
#include "core/MathDefines.h"
#include "platform/services/Log.h"
#include "platform/store/Store.h"
#include "stack/StackObject.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = Model::InventoryStruct::Entries;
using KeyValues = std::vector<std::pair<std::string, std::int32_t>>;

// Eighteen keys in the order default, epic, gorgeous. ExpectedStore pairs values with keys by
// position, so this order must match the order in which it walks the arrays.
const std::vector<std::string>& InventoryKeys() {
    // Built on the first call and kept, so the returned reference stays valid for the whole run.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const char* prefix : {"def_inventory", "epic_inventory", "gorge_inventory"}) {
            for (int i = 0; i < 6; ++i) {
                out.push_back(prefix + std::to_string(i));
            }
        }
        return out;
    }();
    return keys;
}

// GoogleTest makes a new fixture for each test, so each one starts with an empty store. Models are
// locals of the tests and are destroyed before the store they flush to.
struct ModelTest : testing::Test {
    cw::Store store{std::filesystem::path(cw::Store::kInMemory)};

    void Preset(const KeyValues& values) {
        for (const auto& [key, value] : values) {
            store.SetInt(key, value);
        }
        // Leaves nothing pending, so a later HasPendingWrites check speaks of the model's own
        // writes.
        store.Save();
    }
    KeyValues Read(const std::vector<std::string>& keys) const {
        KeyValues out;
        for (const auto& key : keys) {
            // A missing key shows up as -999, which no test stores, and so is not mistaken for a
            // stored 0.
            out.emplace_back(key, store.HasKey(key) ? store.GetInt(key) : -999);
        }
        return out;
    }
};

TEST_F(ModelTest, FirstRunCreatesEveryKeyAndFlushesIt) {
    const Model model(store);

    KeyValues expected = {
        {"level", 1}, {"money_amount", 0}, {"key_count", 0}, {"haptic", 1},
        {"sound", 1}, {"income_mult", 0},  {"free_cube", 0}, {"tutorial_hand_seen", 0}};
    std::vector<std::string> keys;
    for (const auto& [key, value] : expected) {
        keys.push_back(key);
    }
    // The inventory keys are added to both lists in step, because Read returns the pairs in the
    // order of the keys it is given.
    for (const auto& key : InventoryKeys()) {
        expected.emplace_back(key, 0);
        keys.push_back(key);
    }
    EXPECT_EQ(Read(keys), expected);
    // Created by the first inventory read, not by the constructor.
    EXPECT_FALSE(store.HasKey("selected_mat_index"));
    EXPECT_FALSE(store.HasPendingWrites());

    EXPECT_EQ(model.gameStruct.level, 1);
    EXPECT_EQ(model.firstCubeChoice, 2);
    // Income level 0 stands for the plain multiplier; each level above it adds a tenth.
    EXPECT_EQ(model.multipliers.incomeMultiplier, 1.0f);
    EXPECT_EQ(model.multipliers.successMultiplier, 1);
    EXPECT_EQ(model.settings.isHapticOn, 1);
    EXPECT_EQ(model.settings.isSoundOn, 1);
    // The first Default series is owned in memory, whatever the store says.
    EXPECT_EQ((*model.Inventory().defaultInventory)[0], 3);
}

// Frames in a save's write-ahead log: each commit appends at least one page frame.
std::uintmax_t WalFrames(const std::filesystem::path& save) {
    // The sizes of SQLite's log header, frame header and default page. A frame takes 24 + 4096 =
    // 4120 bytes, so a log of 8272 bytes holds (8272 - 32) / 4120 = 2 frames.
    constexpr std::uintmax_t kHeader = 32, kFrameHeader = 24, kPage = 4096;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(save.string() + "-wal", error);
    // A missing log sets the error code instead of throwing and counts as no frames. The size
    // check keeps the unsigned subtraction from wrapping round on a file shorter than the header.
    return error || size < kHeader ? 0 : (size - kHeader) / (kFrameHeader + kPage);
}

TEST(ModelFirstStartTest, WritesEveryDefaultInOneCommit) {
    // A commit per key made a first start wait for about 35 disk syncs; the defaults now
    // land together, and the same values are stored as before.
    cwtest::TempDir dir;
    const auto save = cw::Store::FileIn(dir.Path());
    cw::Store store(save);
    // Commits whatever opening a new save leaves to write, so that it falls into the count taken
    // before the model and not into the difference.
    store.Save();
    const std::uintmax_t before = WalFrames(save);
    {
        const Model model(store);
        // Checked while the model is alive, because its destructor flushes too and would hide
        // defaults that had been left pending.
        EXPECT_FALSE(store.HasPendingWrites());
    }
    // One commit of the 25 new rows touches a page or two of the table and its index.
    EXPECT_LE(WalFrames(save) - before, 3u);
    // A second store on the same file sees what was committed. The fallback of -1 differs from the
    // expected values, so a missing row fails the check.
    cw::Store reopened(save);
    EXPECT_EQ(reopened.GetInt("level", -1), 1);
    EXPECT_EQ(reopened.GetInt("haptic", -1), 1);
    EXPECT_EQ(reopened.GetInt("sound", -1), 1);
    for (const auto& key : InventoryKeys()) {
        EXPECT_EQ(reopened.GetInt(key, -1), 0) << key;
    }
}

TEST_F(ModelTest, StoredStateIsLoaded) {
    // Both switches are given. Without the haptic key the model would reset the two of them to 1,
    // and the stored values would not be tested.
    Preset({{"level", 12},
            {"money_amount", 340},
            {"key_count", 5},
            {"income_mult", 4},
            {"free_cube", 7},
            {"haptic", 0},
            {"sound", 1},
            {"epic_inventory2", 3},
            {"gorge_inventory5", 9}});
    // Opened before the model so that warnings from its construction are caught; the empty log at
    // the end shows that these values were taken without mending.
    cw::LogCapture log;
    const Model model(store);

    EXPECT_EQ(model.gameStruct.level, 12);
    EXPECT_EQ(model.gameStruct.money_amount, 340);
    EXPECT_EQ(model.gameStruct.key_count, 5);
    EXPECT_EQ(model.playerInvestments.incomeMultIndex, 4);
    EXPECT_EQ(model.playerInvestments.freeCubeIndex, 7);
    // Income level 4 gives 1 + 4 x 0.1.
    EXPECT_EQ(model.multipliers.incomeMultiplier, 1.4f);
    EXPECT_EQ(model.settings.isHapticOn, 0);
    EXPECT_EQ(model.settings.isSoundOn, 1);
    EXPECT_EQ((*model.Inventory().epicInventory)[2], 3);
    // An inventory state out of range is taken as it stands here (the shop ignores it).
    EXPECT_EQ((*model.Inventory().gorgeousInventory)[5], 9);
    EXPECT_EQ(log.Records().size(), 0u);
}

TEST_F(ModelTest, TheSwipeHandIsStoredAsSeenOnceAndAnyOtherValueReadsAsSeen) {
    // 0 alone reads as not seen. The flag is loaded on construction, so each stored value needs a
    // model of its own.
    for (const auto& [stored, seen] : {std::pair{0, false}, {1, true}, {2, true}, {-1, true}}) {
        Preset({{"tutorial_hand_seen", stored}});
        const Model model(store);
        EXPECT_EQ(model.TutorialHandSeen(), seen) << stored;
    }
    Preset({{"tutorial_hand_seen", 0}});
    Model model(store);
    model.MarkTutorialHandSeen();
    EXPECT_TRUE(model.TutorialHandSeen());
    EXPECT_EQ(store.GetInt("tutorial_hand_seen"), 1);
    EXPECT_FALSE(store.HasPendingWrites());
    // A second dismissal writes nothing: the value put under the model stays.
    store.SetInt("tutorial_hand_seen", 5);
    // The 5 put into the store is a marker: had the second call written its 1 again, the marker
    // would be gone.
    model.MarkTutorialHandSeen();
    EXPECT_EQ(store.GetInt("tutorial_hand_seen"), 5);
}

TEST_F(ModelTest, ASoundSwitchWithoutHapticSwitchComesOutWithBothOn) {
    // A missing haptic key is treated as a first run for both switches, so the stored 0 for sound
    // is overwritten with 1 as well.
    Preset({{"sound", 0}});
    const Model model(store);
    EXPECT_EQ(model.settings.isSoundOn, 1);
    EXPECT_EQ(model.settings.isHapticOn, 1);
    EXPECT_EQ(Read({"sound", "haptic"}), (KeyValues{{"sound", 1}, {"haptic", 1}}));
}

// Stored values that would index a table out of bounds are mended as the model loads.
TEST_F(ModelTest, OutOfRangeValuesAreMendedWithAWarningNamingTheKey) {
    struct Case {
        std::string key;
        std::int32_t stored;
        std::int32_t loaded;
        bool warned;
    };
    // The accepted ranges are 0 to 9 for income_mult, 0 to 10 for free_cube, 1 and up for level, 0
    // and up for money_amount. A level of 0 becomes 1 without a warning because that is also what
    // a missing key reads as.
    const std::vector<Case> cases = {
        {"income_mult", 9, 9, false},
        {"income_mult", 10, 9, true},
        {"income_mult", -1, 0, true},
        {"free_cube", 10, 10, false},
        {"free_cube", 11, 10, true},
        {"free_cube", std::numeric_limits<std::int32_t>::min(), 0, true},
        {"level", 0, 1, false},
        {"level", -5, 1, true},
        {"money_amount", 0, 0, false},
        {"money_amount", 2500, 2500, false},
        {"money_amount", -40, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " = " + std::to_string(c.stored));
        // A new store for each case, so neither a mended value nor a key from the case before is
        // found by this model.
        cw::Store fresh{std::filesystem::path(cw::Store::kInMemory)};
        fresh.SetInt(c.key, c.stored);
        cw::LogCapture log;
        const Model model(fresh);

        const std::int32_t loaded = c.key == "income_mult" ? model.playerInvestments.incomeMultIndex
                                    : c.key == "free_cube" ? model.playerInvestments.freeCubeIndex
                                    : c.key == "money_amount" ? model.gameStruct.money_amount
                                                              : model.gameStruct.level;
        EXPECT_EQ(loaded, c.loaded);
        // The key is matched with its quotation marks, so a message that merely contains the word
        // does not count.
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "\"" + c.key + "\""),
                  c.warned ? 1 : 0);
        // The total is checked as well, which rules out a warning about some other key.
        EXPECT_EQ(log.Records().size(), c.warned ? 1u : 0u);
    }
}

TEST_F(ModelTest, AClampedIncomeLevelGivesTheTopLevelsMultiplier) {
    // 25 is taken as 9, the highest income level.
    Preset({{"income_mult", 25}});
    const Model clamped(store);
    cw::Store top{std::filesystem::path(cw::Store::kInMemory)};
    top.SetInt("income_mult", 9);
    const Model topLevel(top);
    EXPECT_EQ(clamped.multipliers.incomeMultiplier, topLevel.multipliers.incomeMultiplier);
    // Guards against both models being equally wrong, for instance both at 1.0. The limit lies
    // just under the expected 1.9 to leave room for float rounding.
    EXPECT_GT(clamped.multipliers.incomeMultiplier, 1.89f);
}

TEST_F(ModelTest, ALevelBelowOneIsStoredAsOne) {
    Preset({{"level", -3}});
    { const Model model(store); }
    // The mended value goes back to the store and not just into the model, so the next start finds
    // a valid level.
    EXPECT_EQ(store.GetInt("level"), 1);
}

TEST_F(ModelTest, GetDataCreatesAMissingKeyWithZeroAndSetDataFlushes) {
    Model model(store);
    // A read of an unknown key also writes: it stores the 0 it returns and flushes it, as the next
    // two checks show.
    EXPECT_EQ(model.GetData("unknown"), 0);
    EXPECT_TRUE(store.HasKey("unknown"));
    EXPECT_FALSE(store.HasPendingWrites());
    model.SetData("unknown", 17);
    EXPECT_EQ(model.GetData("unknown"), 17);
    EXPECT_FALSE(store.HasPendingWrites());
}

// ---- inventory -----------------------------------------------------------------------

TEST_F(ModelTest, GetInventoryDataRereadsTheStoreIntoArraysSharedWithTheCopy) {
    Model model(store);
    // Copying the record copies its shared pointers and not the arrays, so this copy keeps seeing
    // what the model reads later.
    const Model::InventoryStruct before = model.GetInventoryData();
    EXPECT_TRUE(store.HasKey("selected_mat_index"));
    // Entry 0 is not forced on a read: it holds the stored 0.
    EXPECT_EQ((*before.defaultInventory)[0], 0);

    // Selection codes are 100 x category + 11 x series, so 133 is Epic series 3. It is one the
    // shop offers, so it passes through unchanged.
    Preset({{"selected_mat_index", 133}, {"def_inventory1", 3}, {"gorge_inventory4", 1}});
    const Model::InventoryStruct copy = model.GetInventoryData();
    EXPECT_EQ(copy.selectedMatSeries, 133);
    // Entry 0 shows the stored 0 here, while the constructor sets it to 3 in memory.
    EXPECT_EQ(*copy.defaultInventory, (Entries{0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(*copy.gorgeousInventory, (Entries{0, 0, 0, 0, 1, 0}));
    // An earlier copy sees the new read, and what a copy writes is the model's state.
    EXPECT_EQ((*before.gorgeousInventory)[4], 1);
    (*copy.epicInventory)[5] = 2;
    EXPECT_EQ((*model.Inventory().epicInventory)[5], 2);
}

// What the backup beside the save holds when the model reads a selection.
enum class BackupHolds { OfferedSelection, UnofferedSelection, NoSelection, NoFile, Damage };

// Names the backup kind in the trace of a failing combination.
std::string ToString(BackupHolds holds) {
    switch (holds) {
    case BackupHolds::OfferedSelection:
        return "a backup selecting 111";
    case BackupHolds::UnofferedSelection:
        return "a backup selecting 88";
    case BackupHolds::NoSelection:
        return "a backup without a selection";
    case BackupHolds::NoFile:
        return "no backup";
    case BackupHolds::Damage:
        return "a damaged backup";
    }
    // Reached only by a value that is none of the enumerators; the function still has to return
    // something there.
    return "?";
}

// A file that cannot be opened yields an empty string. In the case without a backup the before and
// after checks are therefore equal only if the model did not create one.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stored selection naming no series the shop offers would load folders that do not
// exist; it comes from the backup when that one is offered, else it is Default series 0.
TEST(ModelSelectionTest, AnUnofferedStoredSelectionComesFromTheBackupOrTheFirstDefaultSeries) {
    // Default 6 and 7 (named series the shop does not offer), a code between two series,
    // Epic 6, a fourth category and a negative code.
    const std::vector<std::int32_t> unoffered = {66, 77, 12, 166, 300, -11};
    // The edges of the offered range: Default 0 and 5, Epic 0 and Gorgeous 5.
    const std::vector<std::int32_t> offered = {0, 55, 100, 255};
    const BackupHolds kinds[] = {BackupHolds::OfferedSelection, BackupHolds::UnofferedSelection,
                                 BackupHolds::NoSelection, BackupHolds::NoFile,
                                 BackupHolds::Damage};
    for (const BackupHolds holds : kinds) {
        // Offered codes run through the same backup kinds, to show that a usable selection is kept
        // whatever the backup holds.
        std::vector<std::int32_t> codes = unoffered;
        codes.insert(codes.end(), offered.begin(), offered.end());
        for (const std::int32_t code : codes) {
            const bool usable = std::find(offered.begin(), offered.end(), code) != offered.end();
            // A stored 66 becomes 111 when the backup selects 111. It becomes 0 when the backup
            // selects 88, since the backup's own selection has to be offered too.
            const std::int32_t expected = usable                                   ? code
                                          : holds == BackupHolds::OfferedSelection ? 111
                                                                                   : 0;
            SCOPED_TRACE("stored " + std::to_string(code) + " with " + ToString(holds));
            cwtest::TempDir dir;
            // On disk and not in memory, because the backup is a file beside the save.
            cw::Store store(dir.Path() / "save.db");
            // Gives the backup a row of its own, so the kind without a selection is a readable
            // save that merely lacks that key.
            store.SetInt("level", 4);
            if (holds == BackupHolds::OfferedSelection) {
                store.SetInt("selected_mat_index", 111);
            } else if (holds == BackupHolds::UnofferedSelection) {
                store.SetInt("selected_mat_index", 88);
            }
            if (holds != BackupHolds::NoFile && holds != BackupHolds::Damage) {
                // Taken before the code under test is stored, so that the backup and the save
                // differ in their selection.
                ASSERT_TRUE(store.Backup());
            }
            if (holds == BackupHolds::Damage) {
                // The unnamed stream is closed at the end of the statement, so the bytes are in
                // the file before it is read below.
                std::ofstream(store.BackupFile(), std::ios::binary) << "not a database";
            }
            const std::string backupBefore = FileBytes(store.BackupFile());
            store.SetInt("selected_mat_index", code);
            ASSERT_TRUE(store.Save());

            Model model(store);
            // Opened after the model is constructed: the selection is first read by
            // GetInventoryData, and the messages counted below are those of the two reads.
            cw::LogCapture log;
            const Model::InventoryStruct first = model.GetInventoryData();
            // The second read starts from what the first one stored, so it must give the same
            // selection without another warning.
            const Model::InventoryStruct again = model.GetInventoryData();

            EXPECT_EQ(first.selectedMatSeries, expected);
            EXPECT_EQ(again.selectedMatSeries, expected);
            // The mended selection is stored, so it is mended (and reported) once.
            EXPECT_EQ(store.GetInt("selected_mat_index"), expected);
            EXPECT_FALSE(store.HasPendingWrites());
            EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "\"selected_mat_index\""),
                      usable ? 0 : 1);
            EXPECT_EQ(log.Records().size(), usable ? 0u : 1u);
            EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "from the backup"),
                      !usable && holds == BackupHolds::OfferedSelection ? 1 : 0);
            // The backup is only read.
            EXPECT_EQ(FileBytes(store.BackupFile()), backupBefore);
        }
    }
}

// A record with an offered selection (Gorgeous series 1) and different contents in the three
// arrays, so swapped arrays would be noticed. Entry 0 of the default array is 0 on purpose, to
// make the 3 written on saving visible.
Model::InventoryStruct SampleRecord() {
    Model::InventoryStruct record;
    record.selectedMatSeries = 211;
    *record.defaultInventory = {0, 3, 0, 1, 0, 0};
    *record.epicInventory = {3, 0, 0, 0, 2, 0};
    *record.gorgeousInventory = {0, 0, 3, 0, 0, 3};
    return record;
}

// The values are collected first and get their keys in a second pass. Slot 0 is the selection, so
// key i belongs to slot i + 1: epic_inventory0 is key 6 and names slot 7.
KeyValues ExpectedStore(const Model::InventoryStruct& record) {
    KeyValues out{{"selected_mat_index", record.selectedMatSeries}};
    for (const auto* entries : {record.defaultInventory.get(), record.epicInventory.get(),
                                record.gorgeousInventory.get()}) {
        for (const std::int32_t value : *entries) {
            out.emplace_back("", value);
        }
    }
    for (std::size_t i = 0; i < InventoryKeys().size(); ++i) {
        out[i + 1].first = InventoryKeys()[i];
    }
    return out;
}

// The order is that of ExpectedStore, so the two lists can be compared as they are.
std::vector<std::string> SavedKeys() {
    std::vector<std::string> keys{"selected_mat_index"};
    keys.insert(keys.end(), InventoryKeys().begin(), InventoryKeys().end());
    return keys;
}

TEST_F(ModelTest, SaveInventoryDataWritesTheWholeRecordAndOwnsTheFirstSeries) {
    cwtest::TempDir dir;
    const auto file = dir.Path() / "save.db";
    const Model::InventoryStruct record = SampleRecord();
    KeyValues expected = ExpectedStore(record);
    expected[1].second = 3; // def_inventory0, although the record holds 0 there
    {
        cw::Store onDisk(file);
        Model model(onDisk);
        model.SaveInventoryData(record);
        // Shows that the save itself flushes. The end of the block would flush through the model's
        // destructor as well and could not tell the two apart.
        EXPECT_FALSE(onDisk.HasPendingWrites());
    }
    // Reopened from the file: the record landed.
    cw::Store reopened(file);
    std::vector<std::pair<std::string, std::int32_t>> got;
    for (const auto& key : SavedKeys()) {
        got.emplace_back(key, reopened.GetInt(key, -999));
    }
    EXPECT_EQ(got, expected);
}

TEST_F(ModelTest, ARecordLackingAnArrayLeavesTheStoreAsItWas) {
    Model model(store);
    // Puts a known record into the store, for the failed save to leave untouched.
    model.SaveInventoryData(SampleRecord());
    const KeyValues before = Read(SavedKeys());

    // The record's selection and its default and epic entries are written before the
    // missing array is met; all of them must be rolled back.
    Model::InventoryStruct broken = SampleRecord();
    // This selection and the entries below differ from the sample's in many places, so a partial
    // write would show in the comparison.
    broken.selectedMatSeries = 0;
    *broken.defaultInventory = {3, 1, 1, 1, 1, 1};
    *broken.epicInventory = {1, 1, 1, 1, 1, 1};
    // Empties the pointer of this record alone; its arrays were made by SampleRecord and are not
    // shared with the model.
    broken.gorgeousInventory.reset();
    cw::LogCapture log;
    model.SaveInventoryData(broken);

    EXPECT_EQ(Read(SavedKeys()), before);
    // An undone save must not leave half of its writes waiting for the next flush either.
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "gorge_inventory"), 1);
}

// ---- formulas ------------------------------------------------------------------------

TEST_F(ModelTest, SuccessDegreeComparesTheSinglePrecisionRatioStrictly) {
    const Model model(store);
    struct Case {
        std::int32_t total, collectable, degree;
    };
    // Neighbouring values sit on both sides of a step: 5 and 6, 9 and 10, 55 and 56, 83 and 84,
    // 100 and 101 of 100. With no collectables the float division gives infinity for 1 / 0, hence
    // 11. It gives NaN for 0 / 0, which fails the comparisons and leaves 0.
    const std::vector<Case> cases = {
        {83, 100, 9}, {84, 100, 10}, {100, 100, 10}, {101, 100, 11}, {9, 100, 2},  {10, 100, 3},
        {5, 100, 0},  {6, 100, 2},   {2, 100, 0},    {0, 100, 0},    {55, 100, 7}, {56, 100, 8},
        {1, 0, 11},   {0, 0, 0},     {-4, 0, 0},     {-50, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.CalculateSuccessDegree(c.total, c.collectable), c.degree)
            << c.total << " / " << c.collectable;
    }
}

TEST_F(ModelTest, MoneyIsIncomeTimesCubesTimesDegreeTruncated) {
    Model model(store);
    struct Case {
        float income;
        std::int32_t cubes, degree, money;
    };
    // The fraction is dropped at the end, not rounded: 1.1 x 3 x 1 = 3.3 pays 3 and 1.9 x 7 x 11 =
    // 146.3 pays 146.
    const std::vector<Case> cases = {
        {1.5f, 20, 3, 90}, {1.5f, 0, 3, 0}, {1.1f, 3, 1, 3}, {1.9f, 7, 11, 146}, {1.0f, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The formula takes no arguments and reads these three fields of the model, so a case is
        // set up by writing them directly.
        model.multipliers.incomeMultiplier = c.income;
        model.inGameCollection.cubeCount = c.cubes;
        model.multipliers.successMultiplier = c.degree;
        EXPECT_EQ(model.CalculateObtainedMoney(), c.money)
            << c.income << " x " << c.cubes << " x " << c.degree;
    }
}

TEST(MathDefinesTest, DigitCount) {
    // Both sides of a power of ten are covered: 9 has one digit and 10 has two, 999 three and 1000
    // four. Zero and negative numbers count as having no digits.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {1, 1}, {9, 1}, {10, 2}, {999, 3}, {1000, 4}, {123456, 6}, {0, 0}, {-5, 0}};
    for (const auto& [value, digits] : cases) {
        EXPECT_EQ(MathDefines::GetDigitCount(value), digits) << value;
    }
}

// ---- handlers ------------------------------------------------------------------------

TEST_F(ModelTest, SwitchHandlersStoreAndFlushTheNewState) {
    Model model(store);
    model.OnSoundToggle(false);
    model.OnHapticToggle(false);
    EXPECT_EQ(Read({"sound", "haptic"}), (KeyValues{{"sound", 0}, {"haptic", 0}}));
    EXPECT_EQ(model.settings.isSoundOn, 0);
    EXPECT_EQ(model.settings.isHapticOn, 0);
    // The handlers flush by themselves; the model is still alive, so its destructor cannot have
    // done it.
    EXPECT_FALSE(store.HasPendingWrites());

    model.OnHapticToggle(true);
    EXPECT_EQ(store.GetInt("haptic"), 1);
    EXPECT_EQ(model.settings.isHapticOn, 1);
    // Switching haptic on again leaves the sound switch as it was: the two are stored apart.
    EXPECT_EQ(store.GetInt("sound"), 0);
}

TEST_F(ModelTest, CountsDepositsAndStackLengthFromTheHubUntilDestroyed) {
    qv::tarn::globalDefines::StackObject cube;
    // Four default entries are enough, because the model takes the length of the list and not its
    // contents.
    StackList list(4);
    {
        Model model(store);
        EventManager::ObjectDeposited(cube);
        EventManager::ObjectDeposited(cube);
        EventManager::StackSortCompleted(list);
        EXPECT_EQ(model.inGameCollection.depositedCount, 2);
        EXPECT_EQ(model.inGameCollection.stackCount, 4);
        list.pop_back();
        EventManager::StackSortCompleted(list);
        // The stack count is replaced by the new length and not added to, while deposits count up
        // one by one.
        EXPECT_EQ(model.inGameCollection.stackCount, 3);
        EXPECT_EQ(EventManager::onObjectDeposited.CountOf(&model), 1u);
        EXPECT_EQ(EventManager::onStackSortCompleted.CountOf(&model), 1u);
    }
    // Counts the listeners of the whole hub, which the tests of this program share, so this also
    // relies on earlier tests having unsubscribed theirs.
    EXPECT_EQ(EventManager::onObjectDeposited.Count(), 0u);
    EXPECT_EQ(EventManager::onStackSortCompleted.Count(), 0u);
    // Raising with the model gone must not reach it.
    EventManager::ObjectDeposited(cube);
}

TEST_F(ModelTest, DestructionFlushesPendingWrites) {
    {
        const Model model(store);
        // Written straight to the store, past the model, so no handler flushes it and the end of
        // the block is left to do so.
        store.SetInt("money_amount", 250);
        EXPECT_TRUE(store.HasPendingWrites());
    }
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(store.GetInt("money_amount"), 250);
}

} // namespace
