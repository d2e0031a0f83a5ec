// Authored files are read only when they are regular files of a bounded size: a FIFO, a
// device or a runaway file is an error naming it, never a start-up that waits or grows
// for ever.
#include "platform/services/AuthoredFile.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/services/Resources.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// A FIFO at path; nothing ever writes to it, so a reader that opens it plainly blocks.
void MakeFifo(const std::filesystem::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

TEST(AuthoredFile, OnlyRegularFilesWithinTheLimitAreRead) {
    const cwtest::TempDir dir;
    const auto fifo = dir.Path() / "fifo";
    MakeFifo(fifo);
    const auto atLimit = dir.Path() / "at-limit.json";
    std::ofstream(atLimit) << std::string(64, 'a');
    const auto overLimit = dir.Path() / "over-limit.json";
    std::ofstream(overLimit) << std::string(65, 'a');
    const auto empty = dir.Path() / "empty.json";
    std::ofstream{empty};

    struct Case {
        std::filesystem::path file;
        const char* error; // empty: read
        std::size_t size;
    };
    const Case cases[] = {
        {atLimit, "", 64},
        {empty, "", 0},
        {overLimit, "larger than 64 bytes", 0},
        {fifo, "not a regular file (a FIFO, socket or device)", 0},
        {"/dev/zero", "not a regular file (a FIFO, socket or device)", 0},
        {"/dev/null", "not a regular file (a FIFO, socket or device)", 0},
        {dir.Path(), "it is a directory", 0},
        {dir.Path() / "absent.json", "no such file or not readable", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const auto read = cw::ReadAuthoredFile(c.file, 64);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(bool(read), std::string(c.error).empty());
        if (read) {
            EXPECT_EQ(read.content->size(), c.size);
        }
    }
}

TEST(AuthoredFile, AnAssetOrScriptThatIsAFifoOrDeviceIsRefusedWithItsName) {
    const cwtest::TempDir dir;
    MakeFifo(dir.Path() / "levels.json");
    const cw::Resources resources(dir.Path());
    const auto asset = resources.ReadJson("levels.json");
    EXPECT_FALSE(asset);
    EXPECT_EQ(asset.error, "cannot read asset " + (dir.Path() / "levels.json").string() +
                               ": not a regular file (a FIFO, socket or device)");

    std::ofstream(dir.Path() / "huge.json") << std::string(cw::Resources::kMaxAssetBytes + 1, ' ');
    const auto huge = resources.ReadJson("huge.json");
    EXPECT_FALSE(huge);
    EXPECT_NE(huge.error.find("huge.json: larger than 1048576 bytes"), std::string::npos)
        << huge.error;

    for (const std::filesystem::path& script :
         {dir.Path() / "levels.json", std::filesystem::path("/dev/zero")}) {
        const auto loaded = cw::LoadScript(script);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.error, script.string() + ": cannot read the script: not a regular file "
                                                  "(a FIFO, socket or device)");
    }
}

} // namespace
