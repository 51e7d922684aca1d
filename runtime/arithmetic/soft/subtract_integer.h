// a - k for a 32-bit integer k on the software unit, as the subtraction of the loaded
// integer gives it, in one fixed-point difference.
#pragma once

#include <cstdint>

#include "runtime/arithmetic/soft/add.h"
#include "runtime/arithmetic/soft/load.h"
#include "runtime/arithmetic/soft/round_pack.h"
#include "runtime/arithmetic/soft/wide.h"

namespace circle::soft {

// a's units from 2^-95 to 1: k at a's scale, shifted left by up to 95 places, stays
// below 2^126, and the difference of two such magnitudes within a signed 128-bit word.
inline constexpr std::int32_t kLargestIntegerScaleExponent = kBias + 63;
inline constexpr std::int32_t kSmallestIntegerScaleExponent = kBias - 32;

// For a normal a with a unit of 2^-95 to 1, a and k are exact integers at the scale of
// a's unit, so their difference is exact and one rounding gives what Subtract gives;
// an exact zero is +0. Other operands take the load and the subtraction.
[[gnu::always_inline]] inline Value SubtractInteger(Value a, std::int32_t k) {
    const std::int32_t exponent = a.exponent;
    if (!a.normal || exponent > kLargestIntegerScaleExponent || exponent < kSmallestIntegerScaleExponent) [[unlikely]]
        return Subtract(a, FromInt32(k));
    const int scaleShift = kLargestIntegerScaleExponent - exponent;
    const SignedWide scaledA = a.sign ? -SignedWide{a.significand} : SignedWide{a.significand};
    const SignedWide difference = scaledA - (SignedWide{k} << scaleShift);
    if (difference == 0) return Zero(false);
    const bool negative = difference < 0;
    const auto magnitude = static_cast<Wide>(negative ? -difference : difference);
    // With its top bit at 127 the magnitude would be worth 2^64 of a's units more.
    return NormalizeRoundPack(negative, exponent + 64, magnitude);
}

}  // namespace circle::soft
