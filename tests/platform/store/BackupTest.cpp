// The backup beside the save, and saves and backups on a disk that fails.
#include "platform/services/Log.h"
#include "platform/store/FailingVfs.h"
#include "platform/store/SaveFiles.h"
#include "platform/store/ScratchDir.h"
#include "platform/store/Store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace cw {
namespace {

using test::FailingVfs;
using test::ScratchDir;
using test::Sqlite;

// Sorted by key, so the expected text does not depend on the order of writing. The command prints
// one "key|value" line per row.
constexpr const char* kRows = "SELECT key, value FROM kv ORDER BY key;";

// Reads the files with the sqlite3 command, a process of its own, so the checks see what is on
// disk and not what a Store holds in memory. Each test gets a new fixture and with it an empty
// folder.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
            // A skip in SetUp also keeps the test body from running.
            GTEST_SKIP() << "these tests read the save with the sqlite3 command, which is missing";
        }
    }
    std::filesystem::path File() const { return dir_ / "save.db"; }
    std::filesystem::path Bak() const { return dir_ / "save.db.bak"; }
    // Every file in the folder but the save and its companions.
    std::vector<std::string> Others() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "save.db" && name != "save.db-wal" && name != "save.db-shm") {
                names.push_back(name);
            }
        }
        // A directory is listed in no fixed order, and the tests compare the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir dir_;
};

TEST_F(BackupTest, BackupIsASoundCopyOfWhatWasSaved) {
    Store store(File());
    store.SetInt("level", 3);
    store.SetInt("money_amount", 40);
    ASSERT_TRUE(store.Save());
    store.SetInt("money_amount", 55); // pending: the backup saves it first
    ASSERT_TRUE(store.Backup());
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(store.BackupFile(), Bak());

    EXPECT_EQ(Sqlite(Bak(), "PRAGMA quick_check;"), "ok\n");
    // A rollback-journal file, which opens read-only without companions.
    EXPECT_EQ(Sqlite(Bak(), "PRAGMA journal_mode;"), "delete\n");
    EXPECT_EQ(Sqlite(Bak(), kRows), "level|3\nmoney_amount|55\n");
    // The store is still open here, so the save is read beside its owner.
    EXPECT_EQ(Sqlite(Bak(), kRows), Sqlite(File(), kRows));
    // One self-contained file: nothing else, not even the temporary copy, stays behind.
    EXPECT_EQ(Others(), std::vector<std::string>{"save.db.bak"});

    // A later backup replaces the earlier one whole.
    store.SetInt("level", 4);
    ASSERT_TRUE(store.Backup());
    EXPECT_EQ(Sqlite(Bak(), kRows), "level|4\nmoney_amount|55\n");
    EXPECT_EQ(Others(), std::vector<std::string>{"save.db.bak"});
}

TEST_F(BackupTest, AVanishedSaveComesBackFromItsBackup) {
    {
        // The inner scope closes the store before its files are taken away.
        Store store(File());
        store.SetInt("level", 6);
        ASSERT_TRUE(store.Backup());
        store.SetInt("level", 7); // after the backup: lost with the save
    }
    // The companions go too, so nothing of the old save is left to read. Removing a file that is
    // not there is no error.
    for (const char* name : {"save.db", "save.db-wal", "save.db-shm"}) {
        std::filesystem::remove(dir_ / name);
    }
    LogCapture log;
    Store store(File());
    EXPECT_EQ(store.GetInt("level"), 6);
    // Coming back from the backup is reported as one error that names the backup.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, Bak().string()), 1);
    store.SetInt("money_amount", 1);
    ASSERT_TRUE(store.Save());
    // The restored value and the new one are both in a save file that exists again.
    EXPECT_EQ(Sqlite(File(), kRows), "level|6\nmoney_amount|1\n");
}

TEST_F(BackupTest, InMemoryStoreHasNoBackup) {
    LogCapture log;
    Store store = Store::InMemory();
    store.SetInt("x", 1);
    // False is the answer for a store without a file. The pending value is still taken care of,
    // and no error is logged.
    EXPECT_FALSE(store.Backup());
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
}

TEST_F(BackupTest, FailedWriteIsLoggedOnceAndRetriedAtTheNextSave) {
    // The disk fills after n more writes: in the first write of a commit, in the middle of
    // its pages, or at its sync.
    for (const int n : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE("writes allowed: " + std::to_string(n));
        ScratchDir dir;
        const auto file = dir / "save.db";
        // Declared before the store: it must be the default file system when the store opens, and
        // must still be registered when the store closes.
        FailingVfs disk;
        Store store(file);
        store.SetInt("a", 1);
        ASSERT_TRUE(store.Save());

        LogCapture log;
        // The name is matched by a part of it, so this covers save.db-wal as well as save.db.
        disk.FailAfter(n, "save.db");
        for (std::int32_t i = 0; i < 40; ++i) {
            store.SetInt("k" + std::to_string(i), i);
        }
        store.SetInt("a", 2);
        const bool first = store.Save();
        store.SetInt("b", 3);
        const bool second = store.Save();
        disk.Heal();
        ASSERT_GT(disk.FailedWrites(), 0) << "the commit needed fewer writes than allowed";
        // Which of the two saves meets the full disk depends on n, so the test asks only that not
        // both succeed.
        EXPECT_FALSE(first && second);
        // One error, whether one save failed or both.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, file.string()), 1);
        // The store goes on answering with the new value while the disk refuses it.
        EXPECT_EQ(store.GetInt("a"), 2);

        // Nothing is set again before this save, so the values must have been kept since the
        // failure.
        EXPECT_TRUE(store.Save());
        EXPECT_FALSE(store.HasPendingWrites());
        EXPECT_EQ(log.CountContaining(LogLevel::Info, "written again"), 1);
        // The keys k0 to k39 with a and b make 42 rows. Their sum is 2 for a, 3 for b and 780 for
        // 0 to 39, so the line reads "42|785".
        EXPECT_EQ(Sqlite(file, "SELECT count(*), sum(value) FROM kv;"),
                  std::to_string(42) + "|" + std::to_string(2 + 3 + 39 * 40 / 2) + "\n");
        EXPECT_EQ(Sqlite(file, "PRAGMA quick_check;"), "ok\n");
    }
}

TEST_F(BackupTest, FailedBackupKeepsTheOldOneAndIsRetried) {
    FailingVfs disk;
    Store store(File());
    store.SetInt("level", 2);
    // Made while the disk works: this is the old backup, with level 2, that must outlast the
    // failures.
    ASSERT_TRUE(store.Backup());

    LogCapture log;
    // Only names that contain "save.db.bak" fail, so the save and its own companions are still
    // written. The failed writes counted below show that the copy is written under such a name.
    disk.FailAfter(0, "save.db.bak");
    store.SetInt("level", 3);
    EXPECT_FALSE(store.Backup());
    store.SetInt("level", 4);
    EXPECT_FALSE(store.Backup());
    disk.Heal();

    EXPECT_GT(disk.FailedWrites(), 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, Bak().string()), 1)
        << "one error for the whole episode";
    // The save itself went on; the old backup is whole and the temporary copy is gone.
    EXPECT_EQ(Sqlite(File(), kRows), "level|4\n");
    EXPECT_EQ(Sqlite(Bak(), kRows), "level|2\n");
    EXPECT_EQ(Others(), std::vector<std::string>{"save.db.bak"});

    // No value has changed since the last save, so this call has to make the missing copy without
    // a new write to set it off.
    EXPECT_TRUE(store.Backup());
    EXPECT_EQ(Sqlite(Bak(), kRows), "level|4\n");
    EXPECT_EQ(log.CountContaining(LogLevel::Info, "written again"), 1);
}

TEST_F(BackupTest, BackgroundCopiesEndWithTheNewestSaveAndReportFailuresLater) {
    // The disk and the log are declared outside the store's scope, because the store may still
    // copy and report while it closes.
    FailingVfs disk;
    LogCapture log;
    {
        Store store(File());
        for (int level = 1; level <= 20; ++level) {
            store.SetInt("level", level);
            // True says that the save worked. How the copy went is known only from FinishBackups.
            ASSERT_TRUE(store.BackupInBackground());
        }
        ASSERT_TRUE(store.FinishBackups());
        EXPECT_EQ(Sqlite(Bak(), kRows), "level|20\n")
            << "requests made while a copy runs fold into one more, made after it";

        disk.FailAfter(0, "save.db.bak");
        store.SetInt("level", 21);
        EXPECT_TRUE(store.BackupInBackground()) << "the save itself worked";
        // Waited for before the disk is healed, or the copy could run late and succeed.
        EXPECT_FALSE(store.FinishBackups());
        disk.Heal();
        EXPECT_EQ(log.CountContaining(LogLevel::Error, Bak().string()), 1);
        EXPECT_EQ(Sqlite(File(), kRows), "level|21\n");
        EXPECT_EQ(Sqlite(Bak(), kRows), "level|20\n") << "the old backup stays whole";

        store.SetInt("level", 22);
        // No FinishBackups follows on purpose of the check below: closing the store has to
        // complete this copy.
        ASSERT_TRUE(store.BackupInBackground());
    } // closing the store waits for the copy in hand and reports it
    EXPECT_EQ(Sqlite(Bak(), kRows), "level|22\n");
    EXPECT_EQ(Sqlite(Bak(), "PRAGMA quick_check;"), "ok\n");
    // The many good copies before the failure log no such line; only the first one after it does.
    EXPECT_EQ(log.CountContaining(LogLevel::Info, "written again"), 1);
    EXPECT_EQ(Others(), std::vector<std::string>{"save.db.bak"});
}

TEST_F(BackupTest, ABackgroundCopyAskedForInsideATransactionWaitsForItsCommit) {
    Store store(File());
    store.SetInt("money_amount", 500);
    ASSERT_TRUE(store.Backup());
    {
        auto purchase = store.BeginTransaction();
        store.SetInt("money_amount", 0);
        EXPECT_FALSE(store.BackupInBackground()) << "nothing to copy before the commit";
        // True although the request was turned down: no copy is under way, so none has failed. The
        // backup still holds the 500 from before the purchase.
        ASSERT_TRUE(store.FinishBackups());
        EXPECT_EQ(Sqlite(Bak(), kRows), "money_amount|500\n");
        store.SetInt("free_cube", 1);
        // The commit sets off the copy asked for inside, so there is no second request before the
        // wait below.
        ASSERT_TRUE(purchase.Commit());
    }
    ASSERT_TRUE(store.FinishBackups());
    EXPECT_EQ(Sqlite(Bak(), kRows), "free_cube|1\nmoney_amount|0\n")
        << "the copy asked for inside holds the whole transaction";

    {
        // Never committed, so the end of the scope rolls it back.
        auto dropped = store.BeginTransaction();
        store.SetInt("money_amount", 9);
        store.BackupInBackground();
    } // rolled back: the copy it asked for goes with it
    ASSERT_TRUE(store.FinishBackups());
    // The same rows as before, so neither the 9 nor a copy of it reached the backup.
    EXPECT_EQ(Sqlite(Bak(), kRows), "free_cube|1\nmoney_amount|0\n");
}

TEST_F(BackupTest, DamagedSaveGivesWayToItsBackupBeforeTheNextBackup) {
    {
        Store store(File());
        store.SetInt("level", 8);
        ASSERT_TRUE(store.Backup());
    }
    // The damaged save is moved aside and the backup restored, so the next backup copies
    // sound values and not the damage.
    test::WriteFile(File(), test::RandomBytes(4096));
    // Leaves the random bytes as the only thing the store can find under the save's name.
    for (const char* name : {"save.db-wal", "save.db-shm"}) {
        std::filesystem::remove(dir_ / name);
    }
    Store store(File());
    EXPECT_EQ(store.GetInt("level"), 8) << "restored from the backup";
    ASSERT_TRUE(store.Backup());
    EXPECT_EQ(Sqlite(Bak(), kRows), "level|8\n");
}

TEST_F(BackupTest, UnreadableSaveGivesWayToASoundBackupAndWaitsWithoutOne) {
    {
        Store store(File());
        store.SetInt("level", 9);
        ASSERT_TRUE(store.Backup());
        // The save ends up at 10 and the backup at 9, so the number read later tells which file it
        // came from. Closing the store writes the 10.
        store.SetInt("level", 10);
    }
    {
        // Without a backup an unreadable save may read again later: it stays where it is
        // and the store keeps trying.
        std::filesystem::rename(Bak(), dir_ / "kept.bak");
        FailingVfs disk;
        // The save must exist at this point, since it is found by its inode and not by its name.
        disk.FailReadsOf(File());
        LogCapture log;
        Store store(File());
        // The store opens all the same and has no value for the key, and the save is not taken for
        // damaged.
        EXPECT_FALSE(store.HasKey("level"));
        EXPECT_EQ(log.CountContaining(LogLevel::Error, File().string()), 1);
        EXPECT_TRUE(test::MovedAside(dir_.Path()).empty());
        store.SetInt("money_amount", 5);
        EXPECT_FALSE(store.Save());
        // Still one: the failed save belongs to the trouble already reported at opening.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, File().string()), 1);
        disk.Heal();
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(store.GetInt("level"), 10) << "read once the disk answers again";
        // The value set while the save could not be read joins the old ones and does not replace
        // them.
        EXPECT_EQ(store.GetInt("money_amount"), 5);
        std::filesystem::rename(dir_ / "kept.bak", Bak());
    }
    // The earlier disk is gone with its scope. Two must not live at once, because they share one
    // state.
    FailingVfs disk;
    disk.FailReadsOf(File());
    LogCapture log;
    Store store(File());
    // Reads still fail for the old save, but that file has been moved aside, and the restored one
    // is another file with another inode.
    EXPECT_EQ(store.GetInt("level"), 9) << "restored from the backup";
    const auto moved = test::MovedAside(dir_.Path());
    // Stops the test here if the list is empty, before its first entry is used.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, moved[0].string()), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, Bak().string()), 1);
}

} // namespace
} // namespace cw
