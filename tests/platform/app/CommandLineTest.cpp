// The command line: what it accepts, and exit status 2 with a message for what it does not.
#include "platform/app/CommandLine.h"
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

// Puts a program name in front, because ParseCommandLine expects the whole argument list and reads
// options only after that first entry. The vector is taken by value, so the insert changes this
// function's own copy.
cw::ParsedCommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "cubeway");
    return cw::ParseCommandLine(args);
}

TEST(CommandLine, ReadsEveryOption) {
    const auto parsed = Parse({"--headless", "--fast", "--frames", "300", "--data-dir", "/tmp/x",
                               "--seed", "42", "--no-analytics", "--end-degree", "11", "--autoplay",
                               "--no-steer", "--start-level", "7", "--no-effects"});
    // ASSERT rather than EXPECT: the next line dereferences the optional, so the test has to stop
    // here if parsing was refused.
    ASSERT_TRUE(parsed.options);
    const cw::AppOptions& o = *parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fast);
    EXPECT_EQ(o.frames, 300);
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/x"));
    EXPECT_EQ(o.seed, 42u);
    EXPECT_FALSE(o.analytics);
    EXPECT_EQ(o.endDegree, 11);
    // No --assets was passed, so this must stay unset even though the other options were read.
    EXPECT_FALSE(o.assetsDir);
    EXPECT_TRUE(o.autoplay);
    EXPECT_TRUE(o.noSteer);
    EXPECT_EQ(o.startLevel, 7);
    EXPECT_TRUE(o.noEffects);
}

// An option that was not given is an empty optional, which callers can tell apart from a given
// value such as --seed 0. Analytics is the opposite kind of switch: on unless --no-analytics turns
// it off.
TEST(CommandLine, DefaultsLeaveOptionalValuesUnset) {
    const auto parsed = Parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_FALSE(parsed.options->frames);
    EXPECT_FALSE(parsed.options->seed);
    EXPECT_FALSE(parsed.options->endDegree);
    EXPECT_TRUE(parsed.options->analytics);
}

// One refused command line. The text to look for may belong to another option than the one passed:
// --no-steer alone must name --autoplay, the option it depends on.
struct BadCase {
    std::vector<std::string> args;
    const char* mentioned; // what the message must name
};

class CommandLineErrors : public testing::TestWithParam<BadCase> {};

// Searches for a substring anywhere in the output, so the table stays valid when the wording
// around an option name changes. The output is printed on failure to show what was said instead.
TEST_P(CommandLineErrors, ExitWithStatusTwoAndNameTheProblem) {
    const auto parsed = Parse(GetParam().args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_NE(parsed.output.find(GetParam().mentioned), std::string::npos) << parsed.output;
}

// Covers bad values, unknown options, missing arguments and combinations that exclude or require
// each other. For --end-degree, 0 and 12 are refused here while 11 is accepted in
// ReadsEveryOption.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrors,
    testing::Values(
        BadCase{{"--frames", "0"}, "--frames"}, BadCase{{"--frames", "ten"}, "--frames"},
        BadCase{{"--seed", "-3"}, "--seed"}, BadCase{{"--bogus"}, "--bogus"},
        BadCase{{"--end-degree", "0"}, "--end-degree"},
        BadCase{{"--end-degree", "12"}, "--end-degree"},
        BadCase{{"--assets", "/no/such/dir"}, "/no/such/dir"},
        BadCase{{"--data-dir"}, "--data-dir"}, BadCase{{"--no-steer"}, "--autoplay"},
        BadCase{{"--render-level", "3"}, "--out"},
        BadCase{{"--render-level", "3", "--out", "/tmp/m.png", "--autoplay"}, "--autoplay"},
        BadCase{{"--render-level", "0", "--out", "/tmp/m.png"},
                "--render-level must be at least 1, found 0"},
        BadCase{{"--render-icon", "64"}, "--out"},
        BadCase{{"--render-icon", "64", "--out", "i.png", "--headless"}, "--headless"},
        BadCase{{"--render-icon", "64", "--out", "i.png", "--window", "9x9"}, "--window"},
        BadCase{{"--render-icon", "64", "--out", "i.png", "--autoplay"}, "--autoplay"},
        BadCase{{"--out", "i.png", "--headless"}, "--headless"}));

// Every numeric option names its own range; values beyond the type are refused, not cut.
TEST(CommandLine, NumbersOutsideTheirRangeAreRefusedWithThatRange) {
    // Unlike BadCase, this compares the complete first line, so wording, limits and the quoted
    // value all count.
    struct Case {
        std::vector<std::string> args;
        const char* message; // the first line of the output
    };
    // A whole number outside the range gets "at least" or "at most"; text that is no whole number
    // gets the full range and the value in quotes. So 99999999999999999999 is reported as too
    // large although it fits no 64-bit integer, and -3 for --seed is too small instead of wrapping
    // round to a huge unsigned number.
    const Case cases[] = {
        {{"--frames", "0"}, "--frames must be at least 1, found 0"},
        {{"--frames", "-7"}, "--frames must be at least 1, found -7"},
        {{"--frames", "99999999999999999999"},
         "--frames must be at most 9223372036854775807, found 99999999999999999999"},
        {{"--frames", "ten"},
         "--frames must be a whole number from 1 to 9223372036854775807, found \"ten\""},
        {{"--frames", "1.5"},
         "--frames must be a whole number from 1 to 9223372036854775807, found \"1.5\""},
        {{"--frames", ""},
         "--frames must be a whole number from 1 to 9223372036854775807, found \"\""},
        {{"--seed", "18446744073709551616"},
         "--seed must be at most 18446744073709551615, found 18446744073709551616"},
        {{"--seed", "-3"}, "--seed must be at least 0, found -3"},
        {{"--seed", "0x10"},
         "--seed must be a whole number from 0 to 18446744073709551615, found \"0x10\""},
        {{"--autoplay", "--levels", "0"}, "--levels must be at least 1, found 0"},
        {{"--autoplay", "--levels", "2147483648"},
         "--levels must be at most 2147483647, found 2147483648"},
        {{"--levels", "5"}, "--levels needs --autoplay: the computer player plays the levels"},
        {{"--autoplay", "--start-level", "0"}, "--start-level must be at least 1, found 0"},
        {{"--start-level", "3"},
         "--start-level needs --autoplay: it is a tool for the computer player's runs"},
        {{"--bench-frames", "0"}, "--bench-frames must be at least 1, found 0"},
        {{"--data-dir", ""}, "--data-dir must name a folder, found an empty path"},
        {{"--render-icon", "15", "--out", "i.png"}, "--render-icon must be at least 16, found 15"},
        {{"--render-icon", "1025", "--out", "i.png"},
         "--render-icon must be at most 1024, found 1025"},
        {{"--out", "/no/such/dir/i.png"}, "--out: the folder /no/such/dir does not exist"},
        {{"--out", "/tmp"}, "--out must name a file, found \"/tmp\""},
        {{"--out", ""}, "--out must name a file, found \"\""},
    };
    for (const Case& c : cases) {
        // Adds the arguments to a failure message, since the cases share the same checks in one
        // loop.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto parsed = Parse(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.exitCode, 2);
        // Cuts the output at its first line break, leaving out the hint about --help. If there is
        // no line break, find returns npos and substr keeps the whole text.
        EXPECT_EQ(parsed.output.substr(0, parsed.output.find('\n')), c.message);
        EXPECT_EQ(parsed.output.find("17976931"), std::string::npos) << parsed.output;
    }
}

// The largest values sit exactly one below refused ones: 2147483647 levels pass here and
// 2147483648 fail in the table above, and the seed does the same at 18446744073709551615.
// --autoplay is needed because --levels is refused without it.
TEST(CommandLine, TheEndsOfEachRangeAreAccepted) {
    const auto largest = Parse({"--frames", "9223372036854775807", "--seed", "18446744073709551615",
                                "--autoplay", "--levels", "2147483647"});
    ASSERT_TRUE(largest.options) << largest.output;
    EXPECT_EQ(largest.options->frames, 9223372036854775807);
    EXPECT_EQ(largest.options->seed, 18446744073709551615u);
    EXPECT_EQ(largest.options->levels, 2147483647);

    const auto smallest = Parse({"--frames", "1", "--seed", "0", "--autoplay", "--levels", "1"});
    ASSERT_TRUE(smallest.options) << smallest.output;
    EXPECT_EQ(smallest.options->frames, 1);
    EXPECT_EQ(smallest.options->seed, 0u);
    EXPECT_EQ(smallest.options->levels, 1);

    // --bench-frames also sets the frame limit and turns on the computer player, so one option
    // describes a whole run.
    const auto bench = Parse({"--bench-frames", "60"});
    ASSERT_TRUE(bench.options) << bench.output;
    EXPECT_EQ(bench.options->benchFrames, 60);
    EXPECT_EQ(bench.options->frames, 60);
    EXPECT_TRUE(bench.options->autoplay);
}

// The icon is one square frame of the window, drawn in fixed steps.
TEST(CommandLine, RenderIconDrawsASquareFrameIntoOut) {
    // The one number sets both window sides and also switches on fast. 256 lies inside the
    // accepted range of 16 to 1024.
    const auto parsed = Parse({"--render-icon", "256", "--out", "icon.png"});
    ASSERT_TRUE(parsed.options) << parsed.output;
    EXPECT_EQ(parsed.options->renderIcon, 256);
    EXPECT_EQ(parsed.options->out, std::filesystem::path("icon.png"));
    EXPECT_EQ(parsed.options->windowWidth, 256);
    EXPECT_EQ(parsed.options->windowHeight, 256);
    EXPECT_TRUE(parsed.options->fast);

    // --out is accepted without a render option too; then the window keeps its default width of
    // 540.
    const auto plain = Parse({"--out", "last.png", "--frames", "5"});
    ASSERT_TRUE(plain.options) << plain.output;
    EXPECT_FALSE(plain.options->renderIcon);
    EXPECT_EQ(plain.options->windowWidth, 540);
}

// Runs the whole RunApplication path because the text that reaches std::cerr is what matters. A
// raw escape sequence printed there could change the user's terminal, here its title.
TEST(CommandLine, AValueRepeatedInTheMessageIsPrintedEscaped) {
    std::ostringstream captured;
    // rdbuf returns the previous buffer, which must be put back before captured is destroyed, or
    // std::cerr would keep writing to a dead buffer.
    std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
    const int code = cw::RunApplication({"cubeway", "--frames", "\x1b]0;title\x07"}, {});
    std::cerr.rdbuf(old);
    EXPECT_EQ(code, 2);
    // The doubled backslashes mean the output holds the visible characters \x1b and \x07, not the
    // control bytes themselves.
    EXPECT_EQ(captured.str(), "--frames must be a whole number from 1 to 9223372036854775807, "
                              "found \"\\x1b]0;title\\x07\"\nRun with --help for more "
                              "information.\n");
}

// Options are empty after --help as they are after an error, so only the exit code tells a
// successful early end from a refusal.
TEST(CommandLine, HelpAndVersionSucceed) {
    const auto help = Parse({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_FALSE(help.options);
    EXPECT_NE(help.output.find("--data-dir"), std::string::npos);
    const auto version = Parse({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.output.find("cubeway "), std::string::npos);
}

} // namespace
