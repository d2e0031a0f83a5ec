// What reaches the terminal and game.log: control characters escaped, one line per
// message, and a file that rotates instead of growing without bound.
#include "platform/services/Log.h"
#include "platform/services/Printable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace std::string_literals;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The number of the first and last "line N" in a log text (-1 when there is none).
int FirstLineNumber(const std::string& text) {
    const auto at = text.find("] line ");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 7));
}
int LastLineNumber(const std::string& text) {
    const auto at = text.rfind("] line ");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 7));
}

TEST(Printable, ControlCharactersAndBrokenUtf8AreEscapedAndTheRestKept) {
    struct Case {
        std::string text;
        const char* printed;
    };
    const Case cases[] = {
        {"plain text, 50%, C:\\path", "plain text, 50%, C:\\path"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07"},
        {"two\nlines\r\n", "two\\nlines\\r\\n"},
        {"tab\there", "tab\\there"},
        {"nul\0byte"s, "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x9c\x93 \xf0\x9f\x8e\xb2",
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x9c\x93 \xf0\x9f\x8e\xb2"},
        {"\xc2\xa0no-break space kept", "\xc2\xa0no-break space kept"},
        {"c1 csi \xc2\x9b"
         "2J",
         "c1 csi \\u009b2J"},
        {"raw csi \x9b"
         "2J",
         "raw csi \\x9b2J"},
        {"lone \xff byte", "lone \\xff byte"},
        {"cut \xe2\x9c", "cut \\xe2\\x9c"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(cw::Printable(c.text), c.printed);
    }
    EXPECT_EQ(cw::PrintableLines("line 1\nline\x1b 2\n"), "line 1\nline\\x1b 2\n");
}

TEST(Log, TextFromFilesReachesTheLogFileEscapedOneLinePerMessage) {
    const cwtest::TempDir dir;
    const auto file = dir.Path() / "game.log";
    ASSERT_TRUE(cw::SetLogFile(file));
    const cw::LogCapture capture;
    cw::GetLogger("test").Warning("save file {}: stored \"{}\" is not a number", "save.db",
                                  "lev\x1b[2Jel\nfake line");
    cw::SetLogFile({});

    const std::string written = ReadAll(file);
    EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
    EXPECT_NE(written.find("stored \"lev\\x1b[2Jel\\nfake line\" is not a number"),
              std::string::npos)
        << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].text,
              "save file save.db: stored \"lev\\x1b[2Jel\\nfake line\" is not a number");
}

TEST(Log, TheLogFileRotatesAtItsLimitAndKeepsAFixedNumberOfFiles) {
    const cwtest::TempDir dir;
    const auto file = dir.Path() / "game.log";
    constexpr std::size_t kLimit = 4096;
    ASSERT_TRUE(cw::SetLogFile(file, {kLimit, 3}));
    const std::string filler(100, 'x');
    for (int i = 0; i < 1000; ++i) {
        cw::GetLogger("test").Info("line {} {}", i, filler);
    }
    cw::GetLogger("test").Info("the last line");
    cw::SetLogFile({});

    // About 130 KB were logged; only three files of at most the limit are kept.
    for (const char* name : {"game.log", "game.1.log", "game.2.log"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(dir.Path() / name));
        EXPECT_LE(std::filesystem::file_size(dir.Path() / name), kLimit);
    }
    // The rotated files were filled close to the limit before they were set aside.
    EXPECT_GT(std::filesystem::file_size(dir.Path() / "game.1.log"), kLimit - 200);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "game.3.log"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              3);
    const std::string newest = ReadAll(file);
    EXPECT_NE(newest.find("the last line"), std::string::npos);
    // Older lines move up one file at each rotation, none lost between neighbours.
    const int older = FirstLineNumber(ReadAll(dir.Path() / "game.2.log"));
    const int old = FirstLineNumber(ReadAll(dir.Path() / "game.1.log"));
    const int lastOfOlder = LastLineNumber(ReadAll(dir.Path() / "game.2.log"));
    EXPECT_GT(older, 900);
    EXPECT_EQ(old, lastOfOlder + 1);

    // A new run appends to the newest file rather than starting it again.
    ASSERT_TRUE(cw::SetLogFile(file, {kLimit, 3}));
    cw::GetLogger("test").Info("next run");
    cw::SetLogFile({});
    const std::string appended = ReadAll(file);
    EXPECT_NE(appended.find("the last line"), std::string::npos);
    EXPECT_NE(appended.find("next run"), std::string::npos);
}

} // namespace
