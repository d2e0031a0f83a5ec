/*
 * Checks which folder PrepareDataDir picks for the game's data, that the folder exists afterwards,
 * and what the error says when none can be used. Both tests walk a table of cases and hand in a
 * made-up environment, so the variables of the process running them play no part.
 */
#include "platform/store/DataDir.h"
#include "platform/store/ScratchDir.h"

#include <gtest/gtest.h>

#include <map>

namespace cw {
namespace {

// The returned function owns the map, so it may outlive the argument. A variable that is set but
// empty comes back as an empty string and a missing one as nullopt, which lets the tests tell the
// two apart.
EnvReader FakeEnv(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        return it != vars.end() ? std::optional(it->second) : std::nullopt;
    };
}

TEST(DataDirTest, CommandLineThenEnvironmentThenXdgThenHome) {
    test::ScratchDir base;
    const std::string b = base.Path().string();
    struct Case {
        const char* name;
        std::optional<std::string> commandLine;
        std::map<std::string, std::string> env;
        std::string expected;
    };
    // All three are set at once, so the rows that use them show which one wins.
    const std::map<std::string, std::string> all = {
        {"CUBEWAY_DATA_DIR", b + "/env"}, {"XDG_DATA_HOME", b + "/xdg"}, {"HOME", b + "/home"}};
    // The command line and CUBEWAY_DATA_DIR are taken as they are, while a folder named cubeway is
    // added below the other two.
    const Case cases[] = {
        {"command line wins", b + "/cli", all, b + "/cli"},
        {"then CUBEWAY_DATA_DIR", std::nullopt, all, b + "/env"},
        {"then XDG_DATA_HOME",
         std::nullopt,
         {{"XDG_DATA_HOME", b + "/xdg"}, {"HOME", b + "/home"}},
         b + "/xdg/cubeway"},
        {"then HOME", std::nullopt, {{"HOME", b + "/home"}}, b + "/home/.local/share/cubeway"},
        {"empty variables count as unset",
         std::nullopt,
         {{"CUBEWAY_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", b + "/home"}},
         b + "/home/.local/share/cubeway"},
        {"relative XDG_DATA_HOME is ignored",
         std::nullopt,
         {{"XDG_DATA_HOME", "relative/xdg"}, {"HOME", b + "/home"}},
         b + "/home/.local/share/cubeway"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cli =
            c.commandLine ? std::optional<std::filesystem::path>(*c.commandLine) : std::nullopt;
        const DataDirResult result = PrepareDataDir(cli, FakeEnv(c.env));
        ASSERT_TRUE(result.dir) << result.error;
        EXPECT_EQ(*result.dir, std::filesystem::path(c.expected));
        // The scratch folder starts empty, so the folder has to be created, parents included. The
        // last two rows find the one the HOME row made.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
}

TEST(DataDirTest, UnusablePlacesGiveAnErrorNamingThePath) {
    test::ScratchDir base;
    test::WriteFile(base / "file", "x");
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> commandLine;
        std::map<std::string, std::string> env;
        std::string mentioned;
    };
    // With no variable set there is no path to name, so the message must name HOME.
    const Case cases[] = {
        {"a file, not a directory", base / "file", {}, (base / "file").string()},
        {"below a file", base / "file" / "sub", {}, (base / "file" / "sub").string()},
        {"no HOME and nothing else", std::nullopt, {}, "HOME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataDirResult result = PrepareDataDir(c.commandLine, FakeEnv(c.env));
        EXPECT_FALSE(result.dir);
        EXPECT_NE(result.error.find(c.mentioned), std::string::npos) << result.error;
    }
}

} // namespace
} // namespace cw
