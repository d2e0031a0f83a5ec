// Opening a save that is missing, damaged or odd, with a backup beside it that is sound,
// damaged or missing: the store always opens, says what happened, keeps every value it
// can and never deletes a file.
#include "platform/services/Log.h"
#include "platform/store/FailingVfs.h"
#include "platform/store/SaveFiles.h"
#include "platform/store/ScratchDir.h"
#include "platform/store/Store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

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
const Values kBackupValues = {
    {"level", 5}, {"money_amount", 300}, {"key_count", 7}, {"sound", 1}, {"tutorial_hand_seen", 1}};

void WriteValues(const std::filesystem::path& file, const Values& values) {
    std::string sql = kKvSql;
    for (const auto& [key, value] : values) {
        sql += "INSERT INTO kv VALUES('" + key + "', " + std::to_string(value) + ");";
    }
    Sqlite(file, sql);
}

// Flips one bit of a file in place.
void FlipBit(const std::filesystem::path& file, std::size_t offset, int bit) {
    std::string bytes = ReadFile(file);
    ASSERT_LT(offset, bytes.size()) << file;
    bytes[offset] = static_cast<char>(bytes[offset] ^ (1 << bit));
    WriteFile(file, bytes);
}

// Where text first stands in the page of the file that holds the root of the named table
// or index (an SQLite file made by the sqlite3 command: pages of 4096 bytes).
std::size_t OffsetInPage(const std::filesystem::path& file, const std::string& name,
                         std::string_view text) {
    const std::string root =
        Sqlite(file, "SELECT rootpage FROM sqlite_schema WHERE name = '" + name + "';");
    const std::size_t page = std::stoul(root);
    const std::string bytes = ReadFile(file);
    const std::size_t at = bytes.find(text, (page - 1) * 4096);
    EXPECT_LT(at, page * 4096) << name << " holds no '" << text << "'";
    return at;
}

// The values every damaged save below held before the damage: ahead of the backup.
const Values kSaveValues = {{"level", 9}, {"money_amount", 120}, {"sound", 0}};

// The test's rule of progress: a lower level is less progress.
bool LevelBehind(const Store::Values& save, const Store::Values& backup) {
    const auto level = [](const Store::Values& values) {
        const auto it = values.find("level");
        return it != values.end() ? it->second : 0;
    };
    return level(save) < level(backup);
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
    // The file is sound but holds less progress than the good backup, which replaces it.
    bool behindBackup = false;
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
                          "INSERT INTO kv VALUES('sound', 0), ('level', '12'),"
                          " ('money_amount', 'abc'), ('key_count', 1.5), (x'01', 4),"
                          " ('tutorial_hand_seen', 'yes');");
     },
     false,
     false,
     {{"sound", 0}, {"level", 12}},
     {"money_amount", "key_count", "tutorial_hand_seen"}},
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
     {},
     // A level below 1 is behind the backup's.
     true},
    // One bit of the key index: quick_check passes, and the next write of "level" would
    // add a second row beside the stored one.
    {"damaged key index",
     [](const auto& file) {
         WriteValues(file, kSaveValues);
         FlipBit(file, OffsetInPage(file, "sqlite_autoindex_kv_1", "level"), 0);
     },
     true,
     true,
     {},
     {}},
    // The header's write version: SQLite opens the file read-only and every commit fails.
    {"header write version 3",
     [](const auto& file) {
         WriteValues(file, kSaveValues);
         FlipBit(file, 18, 1);
     },
     true,
     true,
     {},
     {}},
    // The header's read version: SQLite refuses the file as an unsupported format.
    {"header read version 3",
     [](const auto& file) {
         WriteValues(file, kSaveValues);
         FlipBit(file, 19, 1);
     },
     true,
     true,
     {},
     {}},
    // A game killed with its last commits in the write-ahead log, and one bit of the log
    // damaged: SQLite drops the frames from the damaged one on, so the file reads as it
    // was before them, behind the backup.
    {"a WAL bit after a kill",
     [](const auto& file) {
         WriteValues(file, {{"level", 1}, {"money_amount", 0}});
         Sqlite(file, ".dbconfig no_ckpt_on_close on\nPRAGMA journal_mode=WAL;\n"
                      "UPDATE kv SET value = 9 WHERE key = 'level';\n");
         const auto wal = std::filesystem::path(file.string() + "-wal");
         ASSERT_GT(std::filesystem::file_size(wal), 32u + 24u) << "no frame in the log";
         FlipBit(wal, 32 + 24 + 100, 3);
     },
     false,
     false,
     {{"level", 1}, {"money_amount", 0}},
     {},
     true},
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
            Store store(file, LevelBehind);

            const bool replaced =
                save.replaced || (save.behindBackup && backup == BackupKind::Good);
            const bool restored = replaced && backup == BackupKind::Good;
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
            if (!replaced) {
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
            Store reopened(file, LevelBehind);
            EXPECT_EQ(reopened.GetInt("after"), 1);
            for (const auto& [key, value] : expected) {
                EXPECT_EQ(reopened.GetInt(key, -999), value) << key;
            }
            EXPECT_FALSE(std::filesystem::exists(dir / "save.db.tmp"));
        }
    }
}

// The backup as each case below makes it.
void MakeBackup(const std::filesystem::path& bak, BackupKind kind) {
    if (kind == BackupKind::Good) {
        WriteValues(bak, kBackupValues);
    } else if (kind == BackupKind::Bad) {
        WriteFile(bak, RandomBytes(2048));
    }
}

// The rows of a save as the sqlite3 command reads them.
Values Stored(const std::filesystem::path& file) {
    Values values;
    std::istringstream rows(Sqlite(file, "SELECT key || ' ' || value FROM kv;"));
    std::string key;
    std::int32_t value = 0;
    while (rows >> key >> value) {
        values[key] = value;
    }
    return values;
}

// A claim made in play: one level on, some money earned.
void Claim(Store& store) {
    store.SetInt("level", store.GetInt("level", 1) + 1);
    store.SetInt("money_amount", store.GetInt("money_amount") + 50);
}

TEST_F(StartUpTest, FullDiskAtStartWithADamagedSaveNeverGoesBehindTheBackup) {
    for (const BackupKind backup : {BackupKind::Good, BackupKind::Bad, BackupKind::Missing}) {
        SCOPED_TRACE(Name(backup));
        ScratchDir dir;
        const auto file = dir / "save.db";
        WriteFile(file, RandomBytes(4096));
        MakeBackup(dir / "save.db.bak", backup);
        const std::string bakBytes = ReadFile(dir / "save.db.bak");

        test::FailingVfs disk;
        disk.FailAfter(0);
        Values expected = backup == BackupKind::Good ? kBackupValues : Values{};
        {
            LogCapture log;
            Store store(file, LevelBehind);
            // The game plays on the backup's values, not on an empty store.
            for (const auto& [key, value] : expected) {
                EXPECT_EQ(store.GetInt(key, -999), value) << key;
            }
            Claim(store);
            EXPECT_FALSE(store.Save());
            disk.Heal();
            EXPECT_TRUE(store.Save());
        }
        expected["level"] = (backup == BackupKind::Good ? 5 : 1) + 1;
        expected["money_amount"] = (backup == BackupKind::Good ? 300 : 0) + 50;
        EXPECT_EQ(Stored(file), expected);
        if (backup == BackupKind::Good) {
            EXPECT_TRUE(ReadFile(dir / "save.db.bak") == bakBytes) << "the backup must stay";
        }
        // The damaged save is kept.
        bool keptDamaged = false;
        for (const auto& moved : MovedAside(dir.Path())) {
            keptDamaged = keptDamaged || ReadFile(moved) == RandomBytes(4096);
        }
        EXPECT_TRUE(keptDamaged);
    }
}

TEST_F(StartUpTest, DamageFoundWhenWritingReplacesTheFileWithTheNewestValues) {
    for (const BackupKind backup : {BackupKind::Good, BackupKind::Bad, BackupKind::Missing}) {
        SCOPED_TRACE(Name(backup));
        ScratchDir dir;
        const auto file = dir / "save.db";
        const auto bak = dir / "save.db.bak";
        Store store(file, LevelBehind);
        for (const auto& [key, value] : kSaveValues) {
            store.SetInt(key, value);
        }
        // A save point: the log is checkpointed, so the page of kv is in the file.
        ASSERT_TRUE(store.Backup());
        std::filesystem::remove(bak);
        MakeBackup(bak, backup);
        const std::string bakBytes = ReadFile(bak);

        // Damage the page of table kv under the open store (its page type byte), then let
        // another connection commit, so that the store reads the page from the file again.
        const std::size_t page =
            std::stoul(Sqlite(file, "SELECT rootpage FROM sqlite_schema WHERE name = 'kv';"));
        FlipBit(file, (page - 1) * 4096, 1);
        Sqlite(file, "PRAGMA user_version = 1;");

        LogCapture log;
        Claim(store);
        EXPECT_TRUE(store.Save()) << "the values in memory are written at once";
        EXPECT_FALSE(store.HasPendingWrites());

        Values expected = kSaveValues;
        expected["level"] = 10;
        expected["money_amount"] = 170;
        if (backup == BackupKind::Good) {
            // Only the backup has these.
            expected["key_count"] = kBackupValues.at("key_count");
            expected["tutorial_hand_seen"] = kBackupValues.at("tutorial_hand_seen");
        }
        EXPECT_EQ(Stored(file), expected);
        EXPECT_EQ(Sqlite(file, "PRAGMA integrity_check;"), "ok\n");
        ASSERT_EQ(MovedAside(dir.Path()).size(), 1u);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "found when writing"), 1);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, bak.string()), 1);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "trying again"), 0)
            << "damage is not a passing write error";
        if (backup == BackupKind::Good) {
            EXPECT_TRUE(ReadFile(bak) == bakBytes) << "the backup must stay";
        }
        // The next claim is written as usual.
        Claim(store);
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(Stored(file).at("level"), 11);
    }
}

TEST_F(StartUpTest, DamageUnderTheOpenStoreNeverReachesTheBackup) {
    ScratchDir dir;
    const auto file = dir / "save.db";
    const auto bak = dir / "save.db.bak";
    Store store(file, LevelBehind);
    for (const auto& [key, value] : kSaveValues) {
        store.SetInt(key, value);
    }
    ASSERT_TRUE(store.Backup());
    const std::string bakBytes = ReadFile(bak);

    // The index page damaged after start-up, with nothing pending: the next save point
    // copies the file as it is.
    FlipBit(file, OffsetInPage(file, "sqlite_autoindex_kv_1", "level"), 0);
    Sqlite(file, "PRAGMA user_version = 1;");
    LogCapture log;
    EXPECT_FALSE(store.Backup());
    EXPECT_TRUE(ReadFile(bak) == bakBytes) << "a damaged copy must not replace the backup";
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "is damaged"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "save.db.bak.tmp"));
}

} // namespace
} // namespace cw
