// A save point: its writes land in one commit or not at all, and the backup is copied
// once, after the outermost commit, holding every write of it.
#include "platform/store/SavePoint.h"
#include "platform/store/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cw {
namespace {

struct SavePointTest : testing::Test {
    test::ScratchDir dir;
    Store store{dir / "save.db"};

    // What the save file holds under key, read by a second store on the same file.
    std::int32_t Saved(std::string_view key) const {
        return Store(dir / "save.db").GetInt(key, -1);
    }
    bool BackupExists() const { return std::filesystem::exists(store.BackupFile()); }
};

TEST_F(SavePointTest, ACommitSavesEveryWriteAndCopiesThemToTheBackup) {
    {
        SavePoint claim(&store);
        store.SetInt("level", 2);
        store.SetInt("money_amount", 77);
        EXPECT_EQ(Saved("level"), -1) << "nothing lands before the commit";
        EXPECT_TRUE(claim.Commit());
    }
    EXPECT_EQ(Saved("level"), 2);
    EXPECT_EQ(Saved("money_amount"), 77);
    ASSERT_TRUE(store.FinishBackups());
    EXPECT_EQ(store.BackupValue("level"), 2);
    EXPECT_EQ(store.BackupValue("money_amount"), 77);
}

TEST_F(SavePointTest, WithoutACommitTheWritesAreUndoneAndNothingIsCopied) {
    store.SetInt("level", 1);
    ASSERT_TRUE(store.Save());
    {
        SavePoint abandoned(&store);
        store.SetInt("level", 5);
    }
    EXPECT_EQ(store.GetInt("level"), 1);
    EXPECT_EQ(Saved("level"), 1);
    ASSERT_TRUE(store.FinishBackups());
    EXPECT_FALSE(BackupExists());
}

TEST_F(SavePointTest, AnInnerSavePointBelongsToTheOuterOne) {
    // The payment and the inventory of one purchase are written by two handlers, each a
    // save point of its own, inside the purchase's save point.
    {
        SavePoint purchase(&store);
        {
            SavePoint payment(&store);
            store.SetInt("money_amount", 10);
            EXPECT_TRUE(payment.Commit());
        }
        ASSERT_TRUE(store.FinishBackups());
        EXPECT_FALSE(BackupExists()) << "the copy waits for the outermost commit";
        EXPECT_EQ(Saved("money_amount"), -1);
        SavePoint inventory(&store);
        store.SetInt("epic.3", 1);
        EXPECT_TRUE(inventory.Commit());
        EXPECT_TRUE(purchase.Commit());
    }
    EXPECT_EQ(Saved("money_amount"), 10);
    EXPECT_EQ(Saved("epic.3"), 1);
    ASSERT_TRUE(store.FinishBackups());
    EXPECT_EQ(store.BackupValue("money_amount"), 10);
    EXPECT_EQ(store.BackupValue("epic.3"), 1);

    // An outer save point dropped undoes the committed inner one.
    {
        SavePoint outer(&store);
        SavePoint inner(&store);
        store.SetInt("money_amount", 3);
        EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(store.GetInt("money_amount"), 10);
    EXPECT_EQ(Saved("money_amount"), 10);
}

TEST(SavePointWithoutStore, DoesNothing) {
    SavePoint none(nullptr);
    EXPECT_FALSE(none.Commit());
}

} // namespace
} // namespace cw
