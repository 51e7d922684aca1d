// Integers as text on text files: reading one token as a number, writing with a width.
#pragma once

#include <cstdint>

#include "runtime/text_file/fixed_text.h"
#include "runtime/text_file/text_file.h"

namespace circle {

// "-2147483648"
inline constexpr std::uint16_t kIntegerTextSize = 11;

using IntegerText = FixedText<kIntegerTextSize>;

// 0 "0", -5 "-5", -2147483648 "-2147483648".
IntegerText FormatInteger(std::int32_t value);

// Reads one token and parses it: 0 with no error when there is no token; 0 and 106 in
// IoStatus when the token is malformed, or when it filled the whole 32 bytes and the
// number goes on beyond them.
std::int32_t ReadInteger(TextFile& file);

// The integer, after blanks up to width when it is shorter.
void WriteInteger(TextFile& file, std::int32_t value, std::int16_t width);

}  // namespace circle
