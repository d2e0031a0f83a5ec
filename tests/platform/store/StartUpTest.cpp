// Opening a save that is missing, damaged or odd, with a backup beside it that is sound,
// damaged or missing: the store always opens, says what happened, keeps every value it
// can and never deletes a file.
#include "platform/services/Log.h"
#include "platform/store/SaveFiles.h"
#include "platform/store/ScratchDir.h"
#include "platform/store/Store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

namespace cw {
namespace {

using test::MovedAside;
using test::RandomBytes;
using test::ReadFile;
using test::ScratchDir;
using test::Sqlite;
using test::WriteFile;

using Values = std::map<std::string, std::int32_t>;

constexpr const char* kKvSql = "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";

// What the backup holds when it is sound.
const Values kBackupValues = {{"level", 5}, {"money_amount", 300}, {"key_count", 7}, {"sound", 1}};

void WriteValues(const std::filesystem::path& file, const Values& values) {
    std::string sql = kKvSql;
    for (const auto& [key, value] : values) {
        sql += "INSERT INTO kv VALUES('" + key + "', " + std::to_string(value) + ");";
    }
    Sqlite(file, sql);
}

enum class BackupKind { Good, Bad, Missing };

struct SaveCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    // The file cannot be used as it is: the backup stands in for it when sound.
    bool replaced;
    // The file is moved aside even without a sound backup.
    bool movedWithoutBackup;
    // What the store reads when the backup is not used.
    Values own;
    // Keys whose stored value is unusable (warned about, filled from a sound backup).
    std::vector<std::string> unusableKeys;
};

const SaveCase kSaves[] = {
    {"missing", [](const auto&) {}, true, false, {}, {}},
    {"zero bytes", [](const auto& file) { WriteFile(file, ""); }, true, false, {}, {}},
    {"truncated",
     [](const auto& file) {
         Sqlite(file,
                std::string(kKvSql) +
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                    " INSERT INTO kv SELECT 'k' || i || printf('%.40c', 'x'), i FROM n;");
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
     },
     true,
     true,
     {},
     {}},
    {"random bytes",
     [](const auto& file) { WriteFile(file, RandomBytes(4096)); },
     true,
     true,
     {},
     {}},
    {"sqlite file without kv",
     [](const auto& file) {
         Sqlite(file, "CREATE TABLE scores(x); INSERT INTO scores VALUES(1);");
     },
     true,
     true,
     {},
     {}},
    {"kv with wrong types",
     [](const auto& file) {
         Sqlite(file, std::string(kKvSql) +
                          "INSERT INTO kv VALUES('sound', 0), ('level', '2'),"
                          " ('money_amount', 'abc'), ('key_count', 1.5), (x'01', 4);");
     },
     false,
     false,
     {{"sound", 0}, {"level", 2}},
     {"money_amount", "key_count"}},
    {"out-of-range values",
     [](const auto& file) {
         WriteValues(file, {{"level", -3},
                            {"money_amount", -50},
                            {"income_mult", 99},
                            {"free_cube", -4},
                            {"def_inventory1", 7}});
     },
     false,
     false,
     {{"level", -3},
      {"money_amount", -50},
      {"income_mult", 99},
      {"free_cube", -4},
      {"def_inventory1", 7}},
     {}},
};

const char* Name(BackupKind kind) {
    switch (kind) {
    case BackupKind::Good:
        return "good backup";
    case BackupKind::Bad:
        return "bad backup";
    default:
        return "no backup";
    }
}

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "these tests build saves with the sqlite3 command, which is missing";
        }
    }
};

TEST_F(StartUpTest, EveryBadSaveOpensAndKeepsWhatCanBeKept) {
    for (const SaveCase& save : kSaves) {
        for (const BackupKind backup : {BackupKind::Good, BackupKind::Bad, BackupKind::Missing}) {
            SCOPED_TRACE(std::string(save.name) + ", " + Name(backup));
            ScratchDir dir;
            const auto file = dir / "save.db";
            const auto bak = dir / "save.db.bak";
            save.make(file);
            if (backup == BackupKind::Good) {
                WriteValues(bak, kBackupValues);
            } else if (backup == BackupKind::Bad) {
                WriteFile(bak, RandomBytes(2048));
            }
            const bool existed = std::filesystem::exists(file);
            const std::string saveBytes = ReadFile(file);
            const std::string bakBytes = ReadFile(bak);

            LogCapture log;
            Store store(file);

            const bool restored = save.replaced && backup == BackupKind::Good;
            Values expected = restored ? kBackupValues : save.own;
            if (backup == BackupKind::Good) {
                for (const std::string& key : save.unusableKeys) {
                    expected[key] = kBackupValues.at(key);
                }
            }
            for (const auto& [key, value] : expected) {
                EXPECT_TRUE(store.HasKey(key)) << key;
                EXPECT_EQ(store.GetInt(key, -999), value) << key;
            }
            for (const char* key : {"k0", "x", "money_amount", "key_count"}) {
                if (!expected.contains(key)) {
                    EXPECT_FALSE(store.HasKey(key)) << key;
                }
            }

            // The save file moved aside, unchanged.
            const bool moved = save.movedWithoutBackup || (restored && existed);
            const auto movedSaves = MovedAside(dir.Path());
            ASSERT_EQ(movedSaves.size(), moved ? 1u : 0u);
            if (moved) {
                EXPECT_TRUE(ReadFile(movedSaves[0]) == saveBytes) << "the bad save must be kept";
            }
            // A damaged backup is moved aside when it was needed, and left alone otherwise.
            const bool backupNeeded = save.replaced && backup == BackupKind::Bad;
            const auto movedBackups = MovedAside(dir.Path(), "save.db.bak");
            ASSERT_EQ(movedBackups.size(), backupNeeded ? 1u : 0u);
            if (backupNeeded) {
                EXPECT_TRUE(ReadFile(movedBackups[0]) == bakBytes);
            } else if (backup != BackupKind::Missing) {
                EXPECT_TRUE(ReadFile(bak) == bakBytes) << "the backup must be left as it was";
            }

            // One clear message naming the save (and the backup, when there is one).
            const std::string named = "save file " + file.string();
            if (!save.replaced) {
                EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
                for (const std::string& key : save.unusableKeys) {
                    EXPECT_GE(log.CountContaining(LogLevel::Warning, "'" + key + "'"), 1) << key;
                }
            } else if (backup == BackupKind::Missing && !save.movedWithoutBackup) {
                EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
                EXPECT_EQ(log.CountContaining(existed ? LogLevel::Warning : LogLevel::Info,
                                              file.string()),
                          1);
            } else {
                EXPECT_EQ(log.CountContaining(LogLevel::Error, named), 1);
                // A missing backup is named too: the message tells where none was found.
                EXPECT_EQ(log.CountContaining(LogLevel::Error, bak.string()), 1);
                if (moved) {
                    EXPECT_EQ(log.CountContaining(LogLevel::Error, movedSaves[0].string()), 1);
                }
                if (backupNeeded) {
                    EXPECT_EQ(log.CountContaining(LogLevel::Error, movedBackups[0].string()), 1);
                }
            }

            // The store works: values reach the file and come back.
            store.SetInt("after", 1);
            EXPECT_TRUE(store.Save());
            Store reopened(file);
            EXPECT_EQ(reopened.GetInt("after"), 1);
            for (const auto& [key, value] : expected) {
                EXPECT_EQ(reopened.GetInt(key, -999), value) << key;
            }
            EXPECT_FALSE(std::filesystem::exists(dir / "save.db.tmp"));
        }
    }
}

} // namespace
} // namespace cw
