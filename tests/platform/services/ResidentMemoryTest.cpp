// The resident set size read from /proc/self/status: the VmRSS line of a status text, and
// this process's own figure following memory it touches.
#include "platform/services/ResidentMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

namespace cw {
namespace {

struct StatusCase {
    const char* name;
    const char* text;
    std::optional<std::int64_t> kilobytes;
};

class ResidentMemoryParseTest : public testing::TestWithParam<StatusCase> {};

TEST_P(ResidentMemoryParseTest, ReadsTheVmRssLineOnly) {
    EXPECT_EQ(ParseResidentKilobytes(GetParam().text), GetParam().kilobytes);
}

INSTANTIATE_TEST_SUITE_P(
    Status, ResidentMemoryParseTest,
    testing::Values(
        StatusCase{
            "AmongOtherLines",
            "Name:\tcubeway\nVmPeak:\t  912345 kB\nVmHWM:\t   40000 kB\nVmRSS:\t   37456 kB\n"
            "RssAnon:\t   20000 kB\n",
            37456},
        StatusCase{"LastLineWithoutNewline", "VmSize:\t 1 kB\nVmRSS:\t 12 kB", 12},
        StatusCase{"Zero", "VmRSS:\t0 kB\n", 0},
        StatusCase{"NoSuchLine", "Name:\tcubeway\nVmHWM:\t 40000 kB\n", std::nullopt},
        StatusCase{"NotANumber", "VmRSS:\t lots kB\n", std::nullopt},
        StatusCase{"OtherUnit", "VmRSS:\t 37 MB\n", std::nullopt},
        StatusCase{"NoValue", "VmRSS:\n", std::nullopt}, StatusCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<StatusCase>& param) { return std::string(param.param.name); });

TEST(ResidentMemory, FollowsMemoryTheProcessTouches) {
    const std::optional<std::int64_t> before = ResidentKilobytes();
    ASSERT_TRUE(before.has_value());
    EXPECT_GT(*before, 0);
    constexpr std::size_t kBytes = 64u << 20;
    auto block = std::make_unique<char[]>(kBytes);
    std::memset(block.get(), 1, kBytes);
    // Let the block escape, or an optimiser (clang at -O3) may drop the allocation and the
    // writes, knowing the one byte read below.
    asm volatile("" : : "r"(block.get()) : "memory");
    const std::optional<std::int64_t> after = ResidentKilobytes();
    ASSERT_TRUE(after.has_value());
    // Every page of the block is resident now (half of it is enough to tell).
    EXPECT_GE(*after - *before, static_cast<std::int64_t>(kBytes / 2 / 1024));
    EXPECT_EQ(block[kBytes - 1], 1);
}

} // namespace
} // namespace cw
