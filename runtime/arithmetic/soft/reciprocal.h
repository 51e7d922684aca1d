// The reciprocal of a significand to about 90 bits, for the partial arctangent's ratios:
// one division of 128 by 64 bits and a short product in place of a second one.
#pragma once

#include <cstdint>

#include "runtime/arithmetic/soft/fixed_point.h"
#include "runtime/arithmetic/soft/wide.h"
#include "runtime/extended/extended.h"

namespace circle::soft {

// 2^191 / m for a significand m strictly between 2^63 and 2^64: a value between 2^127
// and 2^128, below the exact quotient by less than 2^35 (a relative 2^-92). The high word
// is q = floor(2^127 / m) with remainder r; the low word, r 2^64 / m, is
// r q / 2^63 + r^2 / (m 2^63), the second part below 2, and r q / 2^63 from the top
// halves of r and q falls short of the first by less than 2^34.
[[gnu::always_inline]] inline WideWords Reciprocal(std::uint64_t m) {
    const QuotientRemainder first = DivideWide(Join(kExtendedIntegerBit, 0), m);
    const std::uint64_t low = ((first.remainder >> 32) * (first.quotient >> 32)) << 1;
    return {first.quotient, low};
}

}  // namespace circle::soft
