/*
 * Runs real folders on disk through Resources and FindAssetRoot and checks what is read, refused
 * or picked. The fixture builds an asset root inside a scratch folder, with files and links on
 * both sides of the root's border, and its tests read through a Resources made on that root. Some
 * of them rewrite a file between two reads, to tell a kept result from a fresh one. The asset root
 * test stands apart: it lays out an install anew for each row of a table and asks which folder is
 * found.
 */
#include "platform/services/Resources.h"
#include "platform/store/ScratchDir.h"

#include <gtest/gtest.h>

namespace cw {
namespace {

using test::WriteFile;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(root_ / "ok.txt", "hello");
        WriteFile(root_ / "data" / "level.json", R"({"rows": 4, "name": "first"})");
        // The colon after "name" is missing on the third line of the text, which is the line the
        // error must name.
        WriteFile(root_ / "bad.json", "{\n  \"rows\": 4,\n  \"name\" first\n}\n");
        WriteFile(dir_ / "secret.txt", "outside");
        // Three links: one that stays inside the root, one to a file outside it, and one to the
        // folder that holds the root.
        std::filesystem::create_directory_symlink(root_ / "data", root_ / "inside");
        std::filesystem::create_symlink(dir_ / "secret.txt", root_ / "outlink");
        std::filesystem::create_directory_symlink(dir_.Path(), root_ / "outdir");
    }

    test::ScratchDir dir_;
    // Built from dir_, so it must be declared after it: members are initialised in the order of
    // their declaration.
    std::filesystem::path root_ = dir_ / "assets";
};

TEST_F(ResourcesTest, PathsLeavingTheRootAreRefused) {
    const Resources resources(root_);
    // The relative ones lead to the existing secret.txt, so they fail for where they point and not
    // for a missing file. For example, "data/../../secret.txt" goes down one folder and up two,
    // which ends in dir_.
    const char* escapes[] = {"../secret.txt", "data/../../secret.txt", "/etc/passwd",
                             "outlink",       "outdir/secret.txt",     "inside/../../secret.txt"};
    for (const char* path : escapes) {
        SCOPED_TRACE(path);
        const auto resolved = resources.ResolvePath(path);
        EXPECT_FALSE(resolved);
        // The message holds the path as the caller gave it.
        EXPECT_NE(resolved.error.find(path), std::string::npos) << resolved.error;
        EXPECT_FALSE(resources.Exists(path));
        const auto text = resources.ReadText(path);
        EXPECT_FALSE(text);
        EXPECT_NE(text.error.find(path), std::string::npos) << text.error;
    }
    // Kept out of the loop, where searching a message for an empty path would match at once and
    // prove nothing.
    EXPECT_FALSE(resources.ResolvePath(""));
}

TEST_F(ResourcesTest, PathsInsideTheRootAreRead) {
    const Resources resources(root_);
    // A ".." is no reason to refuse by itself: "data/../ok.txt" ends inside the root.
    const std::pair<const char*, const char*> reads[] = {
        {"ok.txt", "hello"}, {"data/../ok.txt", "hello"}, {"./ok.txt", "hello"}};
    for (const auto& [path, content] : reads) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(resources.Exists(path));
        const auto text = resources.ReadText(path);
        ASSERT_TRUE(text) << text.error;
        EXPECT_EQ(*text.value, content);
    }
    // A link that stays inside the root is fine.
    const auto level = resources.ReadJson("inside/level.json");
    ASSERT_TRUE(level) << level.error;
    EXPECT_EQ(level.value->at("rows"), 4);
    EXPECT_EQ(level.value->at("name"), "first");

    EXPECT_FALSE(resources.Exists("missing.txt"));
    const auto missing = resources.ReadText("missing.txt");
    EXPECT_FALSE(missing);
    // Here the message holds the full path below the root, so the reader sees which folder was
    // searched.
    EXPECT_NE(missing.error.find((root_ / "missing.txt").string()), std::string::npos)
        << missing.error;
}

TEST_F(ResourcesTest, JsonErrorNamesTheFileAndLine) {
    const auto bad = Resources(root_).ReadJson("bad.json");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find((root_ / "bad.json").string()), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("line 3"), std::string::npos) << bad.error;
}

// Each JSON asset is parsed once and kept (the assets do not change while the game runs),
// a refused path stays refused, and a faulty file is not kept: once mended it is read.
TEST_F(ResourcesTest, JsonAssetsParsedOnceFaultyOnesReadAgain) {
    const Resources resources(root_);
    ASSERT_TRUE(resources.ReadJson("data/level.json"));
    // The new text is valid too, so getting 4 and not 9 below shows that the file was not read
    // again.
    WriteFile(root_ / "data" / "level.json", R"({"rows": 9})");
    const auto kept = resources.ReadJson("data/level.json");
    ASSERT_TRUE(kept) << kept.error;
    EXPECT_EQ(kept.value->at("rows"), 4);

    WriteFile(dir_ / "secret.json", "{}");
    // Two rounds, so a refusal must hold on the second request as well. The file is valid JSON, so
    // only its place can be the reason.
    for (int read = 0; read < 2; ++read) {
        EXPECT_FALSE(resources.ReadJson("outdir/secret.json"));
    }

    EXPECT_FALSE(resources.ReadJson("bad.json"));
    WriteFile(root_ / "bad.json", R"({"rows": 5})");
    const auto mended = resources.ReadJson("bad.json");
    ASSERT_TRUE(mended) << mended.error;
    EXPECT_EQ(mended.value->at("rows"), 5);
}

TEST_F(ResourcesTest, ANumberBeyondADoubleIsAJsonErrorNamingTheFile) {
    // The number fits the JSON grammar but is near 7.8E+77785, while a double ends near 1.8E+308.
    const auto parsed = Resources::ParseJson("{\"PlatformLength\": 777777777E+77777}", "huge.json");
    EXPECT_FALSE(parsed);
    // A search from the back that may start only at 0, so it tests that the message begins with
    // this text.
    EXPECT_EQ(parsed.error.rfind("huge.json: invalid JSON", 0), 0u) << parsed.error;
}

TEST(AssetRootTest, ArgumentThenInstalledThenBesideTheExecutableThenSourceTree) {
    // An installed layout: prefix/bin/cubeway with its assets in prefix/share/cubeway.
    test::ScratchDir dir;
    const auto exe = dir / "prefix" / "bin";
    const auto installed = dir / "prefix" / "share" / "cubeway";
    // Taken from the executable's folder: prefix/bin/../share/cubeway is prefix/share/cubeway.
    const std::filesystem::path installedRelative = "../share/cubeway";
    const auto src = dir / "src";
    const auto custom = dir / "custom";
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> argument;
        bool installedHasAssets;
        bool exeHasAssets;
        bool srcHasAssets;
        std::optional<std::filesystem::path> expected;
    };
    // The first five rows take away one place after another, so each shows who is next in line.
    // The last row shows that a wrong argument is an error, with no fall back to the three folders
    // that do exist.
    const Case cases[] = {
        {"argument first", custom, true, true, true, custom},
        {"installed folder next", std::nullopt, true, true, true, installed},
        {"beside the executable", std::nullopt, false, true, true, exe / "assets"},
        {"source tree last", std::nullopt, false, false, true, src / "assets"},
        {"none found", std::nullopt, false, false, false, std::nullopt},
        {"argument that is no directory", dir / "nope", true, true, true, std::nullopt},
    };
    std::filesystem::create_directories(custom);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders made for one row must not be found by the next. The custom folder lies outside
        // both trees and survives.
        std::filesystem::remove_all(dir / "prefix");
        std::filesystem::remove_all(src);
        std::filesystem::create_directories(exe);
        std::filesystem::create_directories(src);
        if (c.installedHasAssets) {
            std::filesystem::create_directories(installed);
        }
        if (c.exeHasAssets) {
            std::filesystem::create_directory(exe / "assets");
        }
        if (c.srcHasAssets) {
            std::filesystem::create_directory(src / "assets");
        }
        const auto root = FindAssetRoot(c.argument, exe, installedRelative, src);
        // Paths compare by their parts and not by what is on disk, so the installed folder must
        // come back without the "bin/.." in it.
        EXPECT_EQ(root.value, c.expected) << root.error;
        if (!c.expected) {
            EXPECT_FALSE(root.error.empty());
        }
    }
    // The error names every place looked at, so a broken install can be told from a
    // missing source tree.
    std::filesystem::remove_all(dir / "prefix");
    std::filesystem::remove_all(src);
    const auto missing = FindAssetRoot(std::nullopt, exe, installedRelative, src);
    ASSERT_FALSE(missing);
    for (const auto& place : {installed, exe / "assets", src / "assets"}) {
        EXPECT_NE(missing.error.find(place.string()), std::string::npos) << missing.error;
    }
}

} // namespace
} // namespace cw
