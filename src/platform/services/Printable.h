#pragma once

// Text read from files (script lines, save keys, asset names, command-line values) may hold
// any bytes. Written raw to a terminal, an escape byte could recolour or rewrite the screen,
// and a newline could forge a log line, so such text is printed escaped.
#include <string>
#include <string_view>

namespace cw {

// text with every control character written as an escape: \n, \r and \t by name, the other
// C0 controls, DEL and bytes that are not UTF-8 as \xNN, and the C1 controls (U+0080 to
// U+009F) as \uNNNN. Printable UTF-8, backslashes included, is kept as it is.
std::string Printable(std::string_view text);

// As Printable, but line breaks (\n) are kept: for messages of several lines.
std::string PrintableLines(std::string_view text);

} // namespace cw
