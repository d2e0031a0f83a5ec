// One copy of the game per data folder: a second lock on the folder is refused with a
// message naming the folder and the holder, and the folder is free again once the holder
// lets go.
#include "platform/store/DataDirLock.h"
#include "platform/store/ScratchDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace cw {
namespace {

TEST(DataDirLockTest, ASecondCopyIsRefusedUntilTheFirstLetsGo) {
    test::ScratchDir dir;
    DataDirLock::Result first = DataDirLock::Acquire(dir.Path());
    ASSERT_TRUE(first.lock) << first.error;
    EXPECT_FALSE(first.inUse);
    EXPECT_EQ(test::ReadFile(dir / DataDirLock::kFileName), std::to_string(::getpid()) + "\n");

    // flock locks belong to the open file, so a second open in this process is refused
    // exactly as another process is.
    const DataDirLock::Result second = DataDirLock::Acquire(dir.Path());
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.inUse);
    EXPECT_NE(second.error.find(dir.Path().string()), std::string::npos) << second.error;
    EXPECT_NE(second.error.find("process " + std::to_string(::getpid())), std::string::npos)
        << second.error;

    first.lock.reset();
    const DataDirLock::Result third = DataDirLock::Acquire(dir.Path());
    EXPECT_TRUE(third.lock) << third.error;
}

} // namespace
} // namespace cw
