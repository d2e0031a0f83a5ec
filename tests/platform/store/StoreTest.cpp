/*
 * Exercises Store on real files in a scratch directory: values are set in memory, committed by
 * Save or by a transaction, then read back through a newly opened Store or the sqlite3 command, so
 * that a check does not rest on the writing store's own memory. Inner blocks close a store where
 * its destructor's flush matters or before the file is opened again. The later tests hand the
 * store damaged files, unusable rows and failing writes, and use LogCapture to check what it
 * reports as well as what it keeps.
 */
#include "platform/store/Store.h"
#include "platform/services/Log.h"
#include "platform/store/SaveFiles.h"
#include "platform/store/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <regex>

namespace cw {
namespace {

using test::MovedAside;
using test::RandomBytes;
using test::ReadFile;
using test::ScratchDir;
using test::Sqlite;
using test::WriteFile;

// The ends of the stored 32-bit range, used both as values that must survive a round trip and as
// the limits that larger stored numbers are cut to.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// GoogleTest builds a new fixture for each test, so save.db starts out missing every time. A store
// local to a test body is closed before dir_ removes the folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "these tests read the save with the sqlite3 command, which is missing";
        }
    }
    std::filesystem::path File() const { return dir_ / "save.db"; }
    std::string Sql(std::string_view sql) const { return Sqlite(File(), sql); }

    ScratchDir dir_;
};

TEST_F(StoreTest, FirstOpenCreatesTheKvTableInWalMode) {
    { Store store(File()); }
    // SQLite keeps the text of the CREATE statement, so even a change of spacing in the store's
    // SQL fails this comparison.
    EXPECT_EQ(Sql("SELECT sql FROM sqlite_schema WHERE name = 'kv';"),
              "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL)\n");
    // WAL mode is recorded in the database file, which is why a separate connection still sees it
    // after the store has closed.
    EXPECT_EQ(Sql("PRAGMA journal_mode;"), "wal\n");
}

TEST_F(StoreTest, ValuesSurviveClosingAndOpeningAgain) {
    // Covers values easily mistaken for "missing" (0 and -1), the empty key, and keys with a quote
    // or SQL text, which would break a statement built by pasting the key in.
    const std::pair<std::string, std::int32_t> values[] = {
        {"coins", 120}, {"best", 0}, {"min", kMin},  {"max", kMax},
        {"", -1},       {"it's", 7}, {"ünïcode", 9}, {"a; DROP TABLE kv;--", 3},
    };
    {
        Store store(File());
        for (const auto& [key, value] : values) {
            store.SetInt(key, value);
        }
        EXPECT_TRUE(store.Save());
    }
    {
        Store store(File());
        for (const auto& [key, value] : values) {
            EXPECT_TRUE(store.HasKey(key)) << key;
            // The default 12345 is none of the stored values, so a key that was lost cannot pass
            // as found.
            EXPECT_EQ(store.GetInt(key, 12345), value) << key;
        }
        EXPECT_FALSE(store.HasKey("missing"));
        EXPECT_EQ(store.GetInt("missing", -7), -7);
        // Not saved: the destructor flushes, as the game does on quit.
        store.SetInt("coins", 121);
    }
    Store store(File());
    EXPECT_EQ(store.GetInt("coins"), 121);
}

TEST_F(StoreTest, WritesReachTheFileOnlyAtSave) {
    Store store(File());
    store.SetInt("coins", 5);
    store.SetInt("gems", 6);
    EXPECT_TRUE(store.HasPendingWrites());
    // A second connection sees only what is committed: the table exists from the opening, but both
    // writes are still in memory.
    EXPECT_EQ(Sql("SELECT count(*) FROM kv;"), "0\n");
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(Sql("SELECT key, value FROM kv ORDER BY key;"), "coins|5\ngems|6\n");
}

TEST_F(StoreTest, ProcessDeathKeepsSavedWritesAndLosesTheRest) {
    // The block runs in a child process, so nothing it held in memory can reach the store opened
    // below; only the file connects the two.
    EXPECT_EXIT(
        {
            Store store(File());
            store.SetInt("saved", 1);
            store.Save();
            store.SetInt("saved", 2);
            store.SetInt("unsaved", 3);
            // Gone without destructors, as when the phone kills the game.
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    Store store(File());
    EXPECT_EQ(store.GetInt("saved"), 1);
    EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST_F(StoreTest, TransactionLandsAllOrNothing) {
    Store store(File());
    store.SetInt("best", 3);
    ASSERT_TRUE(store.Save());
    // Set before the transaction and not yet saved: the rollback must undo the transaction's
    // writes without dropping this one.
    store.SetInt("pending", 1);

    // Makes 20 writes that belong together: base 100 gives record.0 = 100 up to record.18 = 118,
    // and overwrites the saved "best" as well.
    const auto writeRecord = [&store](std::int32_t base) {
        for (std::int32_t i = 0; i < 19; ++i) {
            store.SetInt("record." + std::to_string(i), base + i);
        }
        store.SetInt("best", base);
    };
    {
        auto record = store.BeginTransaction();
        writeRecord(100);
        // Dropped without Commit: as if the run had been abandoned halfway.
    }
    for (int i = 0; i < 19; ++i) {
        EXPECT_FALSE(store.HasKey("record." + std::to_string(i)));
    }
    EXPECT_EQ(store.GetInt("best"), 3);
    EXPECT_EQ(store.GetInt("pending"), 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Sql("SELECT key, value FROM kv ORDER BY key;"), "best|3\npending|1\n");

    auto record = store.BeginTransaction();
    writeRecord(200);
    EXPECT_FALSE(store.Save()) << "a Save inside a transaction must not commit half a record";
    EXPECT_EQ(Sql("SELECT count(*) FROM kv WHERE key LIKE 'record.%';"), "0\n");
    EXPECT_TRUE(record.Commit());
    // The sum is 19 * 200 plus 0 + 1 + ... + 18 = 171, so 3971; a lost or stale row would change
    // the count or the sum.
    EXPECT_EQ(Sql("SELECT count(*), sum(value) FROM kv WHERE key LIKE 'record.%';"),
              "19|" + std::to_string(19 * 200 + 171) + "\n");
    EXPECT_EQ(Sql("SELECT value FROM kv WHERE key = 'best';"), "200\n");
}

TEST_F(StoreTest, OuterRollbackUndoesCommittedInnerTransaction) {
    Store store(File());
    // Left unsaved on purpose: the rollback has to return to this pending value, since the file
    // holds no "a" to read back.
    store.SetInt("a", 1);
    {
        auto outer = store.BeginTransaction();
        {
            auto inner = store.BeginTransaction();
            store.SetInt("a", 2);
            store.SetInt("b", 2);
            EXPECT_TRUE(inner.Commit());
        }
        // The inner commit keeps its value visible, but it stays part of the outer transaction,
        // whose end without a commit takes it back.
        EXPECT_EQ(store.GetInt("a"), 2);
    }
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_FALSE(store.HasKey("b"));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Sql("SELECT key, value FROM kv;"), "a|1\n");
}

TEST(StoreMemoryTest, InMemoryStoreKeepsValuesWithoutAFile) {
    ScratchDir cwd;
    const auto previous = std::filesystem::current_path();
    // A file created by mistake under a relative name would land in this empty folder, where the
    // last check finds it. The old working directory is restored before the folder is removed.
    std::filesystem::current_path(cwd.Path());
    {
        Store store = Store::InMemory();
        store.SetInt("x", 4);
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(store.GetInt("x"), 4);
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(cwd.Path()));
}

struct BadFileCase {
    const char* name;
    std::function<void(const std::filesystem::path& file)> make;
    // False for the empty file: SQLite opens zero bytes as a new database, and there is no content
    // worth keeping.
    bool movedAside;
};

const BadFileCase kBadFiles[] = {
    {"zero bytes", [](const auto& file) { WriteFile(file, ""); }, false},
    {"random bytes", [](const auto& file) { WriteFile(file, RandomBytes(4096)); }, true},
    {"random bytes with a write-ahead log",
     [](const auto& file) {
         WriteFile(file, RandomBytes(4096));
         WriteFile(file.string() + "-wal", RandomBytes(1000));
     },
     true},
    {"truncated database",
     [](const auto& file) {
         // Writes 3001 rows with padded keys, enough for many pages, so that cutting the file in
         // half removes pages the database still refers to.
         Sqlite(file,
                "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                " INSERT INTO kv SELECT 'k' || i || printf('%.40c', 'x'), i FROM n;");
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
     },
     true},
    {"directory in its place", [](const auto& file) { std::filesystem::create_directory(file); },
     true},
    {"kv with other columns", [](const auto& file) { Sqlite(file, "CREATE TABLE kv(a, b);"); },
     true},
    {"kv without a primary key",
     [](const auto& file) {
         // The row k0 is readable here, so the HasKey("k0") check shows that rows from a table of
         // the wrong shape are not taken over.
         Sqlite(file, "CREATE TABLE kv(key TEXT, value INTEGER); INSERT INTO kv VALUES('k0', 1);");
     },
     true},
};

TEST_F(StoreTest, BadFileGivesAnEmptyWorkingStore) {
    for (const auto& c : kBadFiles) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const auto file = dir / "save.db";
        c.make(file);
        // Recorded before the store opens, because opening may move the file. ReadFile gives ""
        // for a directory, so the byte comparison below applies to regular files only.
        const bool regular = std::filesystem::is_regular_file(file);
        const std::string before = ReadFile(file);
        const std::string walBefore = ReadFile(file.string() + "-wal");

        LogCapture log;
        {
            Store store(file);
            EXPECT_FALSE(store.HasKey("k0"));
            store.SetInt("after", 1);
            EXPECT_TRUE(store.Save());
        }
        const auto moved = MovedAside(dir.Path());
        if (c.movedAside) {
            // MovedAside matches whole names, so a log moved along as "...-wal" is not counted as
            // a second file.
            ASSERT_EQ(moved.size(), 1u);
            EXPECT_EQ(log.CountContaining(LogLevel::Error, "save file " + file.string()), 1);
            EXPECT_EQ(log.CountContaining(LogLevel::Error, moved[0].string()), 1);
            if (regular) {
                EXPECT_TRUE(ReadFile(moved[0]) == before)
                    << "the damaged file must be kept as it was";
            }
            if (!walBefore.empty()) {
                EXPECT_TRUE(ReadFile(moved[0].string() + "-wal") == walBefore)
                    << "its write-ahead log must move with it, unchanged";
            }
        } else {
            EXPECT_TRUE(moved.empty());
            EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
        }
        Store reopened(file);
        EXPECT_EQ(reopened.GetInt("after"), 1);
    }
}

TEST_F(StoreTest, UnusableRowsAreSkippedAndTheRestIsRead) {
    struct Row {
        const char* key;
        const char* sqlValue;
        std::optional<std::int32_t> expected;
        bool warned;
    };
    // The INTEGER column turns '42' into a number on insert, but leaves 'abc' as text and 1.5 as a
    // real, so those two read as absent. 5000000000 fits SQLite's 64-bit integers but not the
    // store's 32 bits: it is cut to kMax, with a warning.
    const Row rows[] = {
        {"good", "5", 5, false},
        {"digits", "'42'", 42, false},
        {"word", "'abc'", std::nullopt, true},
        {"half", "1.5", std::nullopt, true},
        {"blob", "x'0102'", std::nullopt, true},
        {"huge", "5000000000", kMax, true},
        {"tiny", "-5000000000", kMin, true},
    };
    // SQLite accepts NULL in a primary key that is not INTEGER, which gives the row whose key is
    // not text.
    std::string sql = "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                      "INSERT INTO kv VALUES(NULL, 7);";
    for (const auto& row : rows) {
        sql += std::string("INSERT INTO kv VALUES('") + row.key + "', " + row.sqlValue + ");";
    }
    Sqlite(File(), sql);

    LogCapture log;
    Store store(File());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(store.HasKey(row.key), row.expected.has_value());
        if (row.expected) {
            EXPECT_EQ(store.GetInt(row.key), *row.expected);
        }
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'" + std::string(row.key) + "'"),
                  row.warned ? 1 : 0);
    }
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "key that is not text"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
    // Unusable rows alone do not make the file damaged: it stays in place.
    EXPECT_TRUE(MovedAside(dir_.Path()).empty());

    // A bad row is replaced cleanly by the next write of its key.
    store.SetInt("word", 9);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Sql("SELECT value, typeof(value) FROM kv WHERE key = 'word';"), "9|integer\n");
}

// Makes every write to a regular file fail, as a full disk does, while it exists.
class FileWritesFail {
public:
    FileWritesFail() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // A write beyond the size limit raises SIGXFSZ, which kills the process by default;
        // ignored, it lets the write return an error instead. So this comes before the limit
        // drops.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        // Only the soft limit is lowered: a process may raise it again up to the hard limit, which
        // the destructor relies on.
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    // Restores in reverse order, so the signal stays ignored until writes work again.
    ~FileWritesFail() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(StoreTest, WriteErrorsKeepValuesAndAreRetriedAtTheNextSave) {
    Store store(File());
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());

    LogCapture log;
    {
        // The limit holds for the whole process, including the script file that Sql() writes, so
        // the file is inspected only after this block.
        FileWritesFail full;
        store.SetInt("a", 2);
        store.SetInt("b", 3);
        EXPECT_FALSE(store.Save());
        store.SetInt("c", 4);
        EXPECT_FALSE(store.Save());
        {
            auto record = store.BeginTransaction();
            store.SetInt("d", 5);
            // Unlike a transaction dropped without Commit, one whose commit fails on the disk
            // keeps its values: "d" stays readable and pending.
            EXPECT_FALSE(record.Commit());
        }
    }
    EXPECT_EQ(log.CountContaining(LogLevel::Error, File().string()), 1)
        << "one error for the whole episode, not one per write";
    EXPECT_EQ(store.GetInt("a"), 2);
    EXPECT_EQ(store.GetInt("d"), 5);
    EXPECT_TRUE(store.HasPendingWrites());

    // A single Save writes everything left by the three failed attempts.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(Sql("SELECT key, value FROM kv ORDER BY key;"), "a|2\nb|3\nc|4\nd|5\n");
}

TEST_F(StoreTest, ReadOnlyFolderKeepsTheGameGoing) {
    const auto folder = dir_ / "locked";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    // Asks for the actual right to write, since root passes whatever the mode says. The folder is
    // opened again before skipping.
    if (::access(folder.c_str(), W_OK) == 0) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        GTEST_SKIP() << "this user (root) writes through file modes; the write-error test "
                        "covers failing writes";
    }
    const auto file = folder / "save.db";
    LogCapture log;
    Store store(file);
    store.SetInt("a", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(store.GetInt("a"), 1);
    // Two failed saves, one error: the second failure belongs to the same episode.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, file.string()), 1);

    // The same store object must recover without being reopened, creating the file it could not
    // create before.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(Sqlite(file, "SELECT key, value FROM kv;"), "a|1\n");
}

} // namespace
} // namespace cw
