#pragma once

// UTF-8 decoding for the text drawer: the game's strings are UTF-8 (the tutorial texts
// carry Turkish letters), and glyphs are looked up by code point.
#include <string_view>
#include <vector>

namespace cw {

// The code point that stands in for a malformed byte sequence.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point starting at text[pos] and moves pos past it. A malformed or cut
// sequence (a stray continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF) yields kReplacementCharacter and skips one byte, so decoding always advances.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Every code point of a UTF-8 string, in order.
std::vector<char32_t> DecodeUtf8(std::string_view text);

} // namespace cw
