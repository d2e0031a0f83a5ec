// The window's command-line options: --window WxH and --fullscreen, and exit status 2
// for a size that is not one.
#include "platform/app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the command-line parser in-process and checks the window fields it fills, or the exit
// status and message it gives instead. Parse puts a program name in front, so each test lists just
// the arguments a user would type. The result carries options on success and none on failure,
// hence the assertions on options before a test reads through it. The size parser is also called
// directly, for its limits.
cw::ParsedCommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "cubeway");
    return cw::ParseCommandLine(args);
}

TEST(WindowOptions, DefaultIsAPortraitWindow) {
    const auto parsed = Parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->windowWidth, 540);
    EXPECT_EQ(parsed.options->windowHeight, 960);
    EXPECT_FALSE(parsed.options->windowSizeAsked);
    EXPECT_FALSE(parsed.options->fullscreen);
    EXPECT_FALSE(parsed.options->headless);
}

TEST(WindowOptions, ReadsTheSizeAndFullscreen) {
    const auto parsed = Parse({"--window", "720x1280", "--fullscreen"});
    ASSERT_TRUE(parsed.options) << parsed.output;
    EXPECT_EQ(parsed.options->windowWidth, 720);
    EXPECT_EQ(parsed.options->windowHeight, 1280);
    EXPECT_TRUE(parsed.options->windowSizeAsked);
    EXPECT_TRUE(parsed.options->fullscreen);

    // The value may also be joined to the option with =, and a capital X separates the sides as
    // well.
    const auto other = Parse({"--window=1920X1080"});
    ASSERT_TRUE(other.options) << other.output;
    EXPECT_EQ(other.options->windowWidth, 1920);
    EXPECT_EQ(other.options->windowHeight, 1080);
}

class BadWindowSize : public testing::TestWithParam<const char*> {};

TEST_P(BadWindowSize, ExitsWithStatusTwoNamingTheOption) {
    const auto parsed = Parse({"--window", GetParam()});
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_NE(parsed.output.find("--window"), std::string::npos) << parsed.output;
    EXPECT_NE(parsed.output.find("WIDTHxHEIGHT"), std::string::npos) << parsed.output;
}

// 16385 is one past the largest side, and 99999999999 does not fit a 32-bit int: it has to be
// refused, not wrapped into some smaller size.
INSTANTIATE_TEST_SUITE_P(Values, BadWindowSize,
                         testing::Values("720", "720x", "x1280", "0x960", "540x0", "-540x960",
                                         "540x-960", "720x1280x3", "720 x1280", "720x1280px",
                                         "16385x960", "99999999999x960", "axb", ""));

TEST(WindowOptions, AMissingSizeIsAUsageError) {
    const auto parsed = Parse({"--window"});
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
}

TEST(WindowOptions, SizesAtTheLimitsParse) {
    EXPECT_EQ(cw::ParseWindowSize("1x1"), std::make_pair(1, 1));
    EXPECT_EQ(cw::ParseWindowSize("16384x16384"), std::make_pair(16384, 16384));
}

} // namespace
