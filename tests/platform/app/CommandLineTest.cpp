// The command line: what it accepts, and exit status 2 with a message for what it does not.
#include "platform/app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

cw::ParsedCommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "cubeway");
    return cw::ParseCommandLine(args);
}

TEST(CommandLine, ReadsEveryOption) {
    const auto parsed = Parse({"--headless", "--fast", "--frames", "300", "--data-dir", "/tmp/x",
                               "--seed", "42", "--no-analytics", "--autoplay", "--no-steer"});
    ASSERT_TRUE(parsed.options);
    const cw::AppOptions& o = *parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fast);
    EXPECT_EQ(o.frames, 300);
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/x"));
    EXPECT_EQ(o.seed, 42u);
    EXPECT_FALSE(o.analytics);
    EXPECT_FALSE(o.assetsDir);
    EXPECT_TRUE(o.autoplay);
    EXPECT_TRUE(o.noSteer);
}

TEST(CommandLine, DefaultsLeaveOptionalValuesUnset) {
    const auto parsed = Parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_FALSE(parsed.options->frames);
    EXPECT_FALSE(parsed.options->seed);
    EXPECT_TRUE(parsed.options->analytics);
}

struct BadCase {
    std::vector<std::string> args;
    const char* mentioned; // what the message must name
};

class CommandLineErrors : public testing::TestWithParam<BadCase> {};

TEST_P(CommandLineErrors, ExitWithStatusTwoAndNameTheProblem) {
    const auto parsed = Parse(GetParam().args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_NE(parsed.output.find(GetParam().mentioned), std::string::npos) << parsed.output;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineErrors,
                         testing::Values(BadCase{{"--frames", "0"}, "--frames"},
                                         BadCase{{"--frames", "ten"}, "--frames"},
                                         BadCase{{"--seed", "-3"}, "--seed"},
                                         BadCase{{"--bogus"}, "--bogus"},
                                         BadCase{{"--assets", "/no/such/dir"}, "/no/such/dir"},
                                         BadCase{{"--data-dir"}, "--data-dir"},
                                         BadCase{{"--no-steer"}, "--autoplay"}));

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
