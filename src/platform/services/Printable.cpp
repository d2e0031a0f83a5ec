#include "platform/services/Printable.h"

#include <fmt/format.h>

#include <cstddef>

namespace cw {
namespace {

// The length of the well-formed UTF-8 sequence that starts at text[i], or 0 when the
// bytes there are not one (a stray continuation byte, an overlong or truncated form, a
// surrogate, or a code point beyond U+10FFFF).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    // Only the second byte has a narrower range; the rest are plain continuations.
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool NeedsEscape(std::string_view text, bool keepNewlines) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            if (!(keepNewlines && c == '\n')) {
                return true;
            }
        } else if (c >= 0x80) {
            const std::size_t length = SequenceLength(text, i);
            // C2 80 to C2 9F are the C1 controls.
            if (length == 0 || (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
                return true;
            }
            i += length - 1;
        }
    }
    return false;
}

std::string Escape(std::string_view text, bool keepNewlines) {
    // Most text needs nothing; it is copied without a second look.
    if (!NeedsEscape(text, keepNewlines)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += keepNewlines ? "\n" : "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += fmt::format("\\x{:02x}", c);
        } else if (c < 0x80) {
            out += text[i];
        } else if (const std::size_t length = SequenceLength(text, i); length == 0) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xC2 && second < 0xA0) {
                out += fmt::format("\\u{:04x}", second);
            } else {
                out.append(text.substr(i, length));
            }
            i += length - 1;
        }
    }
    return out;
}

} // namespace

std::string Printable(std::string_view text) {
    return Escape(text, false);
}

std::string PrintableLines(std::string_view text) {
    return Escape(text, true);
}

} // namespace cw
