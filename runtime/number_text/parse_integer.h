// The syntax of an integer token.
#pragma once

#include <cstdint>

namespace circle {

// Accepts an optional sign, then decimal digits or "$" and hexadecimal digits, and
// nothing else:  "5" 5, "-0" 0, "+12" 12, "$ff" 255, "$FFFFFFFF" -1, "-$FFFFFFFF" 1,
// "-2147483648" INT32_MIN; rejects "", "+", "$", "3.0", "2147483648", "$100000000".
bool ParseInteger(const std::uint8_t* token, std::uint16_t length, std::int32_t* value);

}  // namespace circle
