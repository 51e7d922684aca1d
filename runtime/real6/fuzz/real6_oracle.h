// The six-byte real an extended value rounds to, worked out from the exact value: the
// nearer of the two Real6 values around it, the one farther from zero at a tie, and the
// limits of the format.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/extended/extended.h"

namespace circle::fuzz {

struct ExpectedReal6 {
    bool tooLarge;                      // beyond the largest Real6: run-time error 205
    std::array<std::uint8_t, 6> bytes;  // otherwise the six bytes
    Extended value;                     // and the value they hold
};

// For a value whose integer bit is set when its exponent field is that of a normal one.
ExpectedReal6 Real6ByTheRules(Extended x);

// The exact value the six bytes hold.
Extended ValueOfReal6(const std::array<std::uint8_t, 6>& bytes);

}  // namespace circle::fuzz
