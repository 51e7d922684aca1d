// The constants the double lanes share: a Real6's place in a double, and the software
// unit's pi as two doubles.
#pragma once

#include <cstdint>
#include <limits>

#include "runtime/extended/arc_tangent.h"

namespace circle::fast_chords {

// Every step assumes IEEE 754 binary64 in round-to-nearest, each operation rounded once.
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

inline constexpr std::int64_t kSignBit = std::numeric_limits<std::int64_t>::min();
// A Real6 keeps 39 of a double's 52 fraction bits: the 13 below them are dropped, and the
// highest of those decides the rounding, half away from zero. One unit of a Real6 is 2^13
// units of a double.
inline constexpr int kDroppedBits = 13;
inline constexpr std::int64_t kDroppedMask = (std::int64_t{1} << kDroppedBits) - 1;
inline constexpr std::int64_t kDroppedHalf = std::int64_t{1} << (kDroppedBits - 1);

// The extended pi, 64 bits, split into its top 53 bits rounded and the signed rest: their
// sum is the extended pi exactly.
inline constexpr int kExtendedBelowDouble = 11;  // significand bits a double lacks
inline constexpr std::int64_t kPiTop = static_cast<std::int64_t>((kPi.significand >> kExtendedBelowDouble) +
                                                                 ((kPi.significand >> (kExtendedBelowDouble - 1)) & 1));
inline constexpr std::int64_t kPiRest =
    static_cast<std::int64_t>(kPi.significand - (static_cast<std::uint64_t>(kPiTop) << kExtendedBelowDouble));
inline constexpr double kPiHigh = static_cast<double>(kPiTop) * 0x1p-51;  // pi's exponent is 1
inline constexpr double kPiLow = static_cast<double>(kPiRest) * 0x1p-62;
static_assert(kPiHigh == 3.141592653589793 && kPiLow != 0);

}  // namespace circle::fast_chords
