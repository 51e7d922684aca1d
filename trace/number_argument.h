// N on circle-trace's command line (and SECONDS and JOBS), read as circle reads circle.in.
#pragma once

#include <cstdint>

namespace circle {

enum class NumberVerdict : std::uint8_t { Accepted, NotAnInteger, OutOfRange, Unreadable };

struct NumberArgument {
    NumberVerdict verdict;
    std::int32_t value;  // what the reader took (for OutOfRange, the refused value;
                         // for Unreadable, the code of the refused open or read)
};

// The text runs through the reader of circle.in: blanks, tabs and line ends around the
// first token are skipped, the token is an optional sign and decimal digits or "$" and
// hexadecimal digits, and what follows it is not read. Refused as circle refuses it: a
// token that is not an integer (106 for circle), or a value outside -32768...32767 (201).
// An empty text, like an empty circle.in, gives 0.
NumberArgument ReadNumberArgument(const char* text);

}  // namespace circle
