// Exact loads of the software unit: IEEE singles and 32-bit integers.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/arithmetic/soft/operands.h"

namespace circle::soft {

inline constexpr int kSingleFractionBits = 23;
inline constexpr std::uint32_t kSingleFractionMask = 0x007FFFFF;
inline constexpr std::uint32_t kSingleExponentMask = 0xFF;
inline constexpr std::int32_t kSingleBias = 127;

// The single's fraction lands below the integer bit; a denormal single raises the
// denormal flag and loads normalized, a signaling NaN raises invalid and loads quiet.
inline Value FromSingle(std::uint32_t bits) {
    const bool sign = (bits >> 31) != 0;
    const std::uint32_t exponent = (bits >> kSingleFractionBits) & kSingleExponentMask;
    const std::uint64_t fraction = std::uint64_t{bits & kSingleFractionMask} << (63 - kSingleFractionBits);
    if (exponent == kSingleExponentMask) {
        const Extended special = Pack(sign, kMaxExponent, kExtendedIntegerBit | fraction);
        return fraction == 0 ? special : PropagateNaN(special);
    }
    if (exponent != 0)
        return NormalValue(sign, static_cast<std::int32_t>(exponent) - kSingleBias + kBias,
                           kExtendedIntegerBit | fraction);
    if (fraction == 0) return Zero(sign);
    Raise(kFlagDenormal);
    const int shift = std::countl_zero(fraction);
    return NormalValue(sign, 1 - kSingleBias + kBias - shift, fraction << shift);
}

inline constexpr Value FromInt32(std::int32_t v) {
    if (v == 0) return Zero(false);
    const bool sign = v < 0;
    const std::uint64_t magnitude =
        sign ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) : static_cast<std::uint64_t>(v);
    const int shift = std::countl_zero(magnitude);
    return NormalValue(sign, kBias + 63 - shift, magnitude << shift);
}

}  // namespace circle::soft
