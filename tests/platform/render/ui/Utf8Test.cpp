// UTF-8 decoding of the game's strings: every length of sequence, and malformed input
// that must neither stall nor swallow the rest of the string.
#include "platform/render/gl/ui/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks UTF-8 decoding on two levels. A table of strings goes through DecodeUtf8 and each result
// is compared as a whole list of code points; then NextCodePoint is stepped by hand to see how far
// it moves the caller's position.
TEST(Utf8, DecodesEverySequenceLengthAndReplacesMalformedBytes) {
    constexpr char32_t R = cw::kReplacementCharacter;
    struct Case {
        std::string name;
        std::string text;
        std::vector<char32_t> expected;
    };
    // Malformed input costs one replacement per byte, not per sequence: E2 82 z gives R, R, z, and
    // the z survives.
    const std::vector<Case> cases = {
        {"ascii", "88 x", {'8', '8', ' ', 'x'}},
        {"two bytes (Turkish)", "\xC5\x9F\xC4\xB1\xC4\xB0", {0x15F, 0x131, 0x130}},
        {"three bytes", "\xE2\x82\xAC!", {0x20AC, '!'}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"stray continuation byte", "a\x80z", {'a', R, 'z'}},
        {"sequence cut by the end", "a\xC5", {'a', R}},
        {"sequence cut by an ascii byte", "\xE2\x82z", {R, R, 'z'}},
        {"overlong form", "\xC0\xAF", {R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead byte", "\xFFok", {R, 'o', 'k'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cw::DecodeUtf8(c.text), c.expected) << c.name;
    }
}

TEST(Utf8, NextCodePointAdvancesPastTheWholeSequence) {
    const std::string text = "\xC3\xA7\xE2\x82\xAC";
    std::size_t pos = 0;
    EXPECT_EQ(cw::NextCodePoint(text, pos), U'\u00E7');
    // C3 A7 is two bytes and E2 82 AC three, so the position goes 0, 2, 5.
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(cw::NextCodePoint(text, pos), U'\u20AC');
    EXPECT_EQ(pos, 5u);
}

} // namespace
