// A Real6 as text: its exact decimal value and its six bytes in hexadecimal.
#pragma once

#include <cstdint>

#include "runtime/real6/real6.h"

namespace circle {

// The longest exact decimal: a sign, 39 integer digits (below 2^127), a point and the 167
// fraction digits of 2^-167.
inline constexpr std::uint16_t kExactDecimalSize = 1 + 39 + 1 + 167;

struct Real6Text {
    char bytes[kExactDecimalSize];
    std::uint16_t length;

    void Put(char c) { bytes[length++] = c; }
};

// The value exactly, without trailing zeros in the fraction and without a point when it
// is whole: 0 "0", 10000 "10000", -1 "-1", 625/256 "2.44140625".
Real6Text ExactDecimal(Real6 r);

// The six bytes in memory order, two upper-case hexadecimal digits each: 10000
// "8E000000401C".
Real6Text Real6Hex(Real6 r);

}  // namespace circle
