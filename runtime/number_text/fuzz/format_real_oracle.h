// The text WriteReal must give for an extended value, a width and a decimals count,
// worked out independently: every extended operation of the scaling by a power of ten
// and of the rounding to an integer done exactly in integer arithmetic and rounded to a
// 64-bit significand once, then the digit-string and notation rules on characters.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/extended/extended.h"

namespace circle::fuzz {

// The reference computes in 128-bit integers, which not every compiler has (32-bit hosts).
#if defined(__SIZEOF_INT128__)
inline constexpr bool kFormatRealReference = true;
#else
inline constexpr bool kFormatRealReference = false;
#endif

// For a value whose integer bit is set when its exponent field is that of a normal one.
// Fills *fault when the reference meets a case outside the rules it carries out.
std::string WriteRealByTheRules(Extended x, std::int16_t width, std::int16_t decimals, std::string* fault);

}  // namespace circle::fuzz
