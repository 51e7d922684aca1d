// Integers as text on text files: reading one token as a number, writing with a width.
#pragma once

#include <cstdint>

#include "runtime/text_file/text_file.h"

namespace circle {

inline constexpr std::uint16_t kCodeInvalidNumber = 106;
// "-2147483648"
inline constexpr std::uint16_t kIntegerTextSize = 11;

struct IntegerText {
    std::uint8_t bytes[kIntegerTextSize];
    std::uint16_t length;
};

// Accepts an optional sign, then decimal digits or "$" and hexadecimal digits, and
// nothing else:  "5" 5, "-0" 0, "+12" 12, "$ff" 255, "$FFFFFFFF" -1, "-$FFFFFFFF" 1,
// "-2147483648" INT32_MIN; rejects "", "+", "$", "3.0", "2147483648", "$100000000".
bool ParseInteger(const std::uint8_t* token, std::uint16_t length, std::int32_t* value);

// 0 "0", -5 "-5", -2147483648 "-2147483648".
IntegerText FormatInteger(std::int32_t value);

// Reads one token and parses it: 0 with no error when there is no token; 0 and 106 in
// IoStatus when the token is malformed, or when it filled the whole 32 bytes and the
// number goes on beyond them.
std::int32_t ReadInteger(TextFile& file);

// The integer, after blanks up to width when it is shorter.
void WriteInteger(TextFile& file, std::int32_t value, std::int16_t width);

// CR LF, then the flush routine of a character device.
void WriteLineEnd(TextFile& file);

}  // namespace circle
