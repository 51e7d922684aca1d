// 1 - a * a on the software unit, the product rounded first, as the two operations give
// it, without the product's packing and the difference's classification.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/arithmetic/soft/add.h"
#include "runtime/arithmetic/soft/multiply.h"
#include "runtime/arithmetic/soft/round_pack.h"
#include "runtime/arithmetic/soft/wide.h"

namespace circle::soft {

// Below 2^-31 a's square lies more than 63 places below 1.
inline constexpr std::int32_t kSmallestDirectExponent = kBias - 31;

// For a normal a with 2^-31 <= |a| < 1, the square p = a * a, rounded, is normal,
// below 1 and from 2^-62 up, so the subtraction's operands are 1 and p, in that order,
// 1 to 62 places apart, and 1 - p is what Subtract gives for them. Other operands take
// the two operations.
[[gnu::always_inline]] inline Value OneMinusSquare(Value a) {
    const std::int32_t exponent = a.exponent;
    if (!a.normal || exponent >= kBias || exponent < kSmallestDirectExponent) [[unlikely]]
        return Subtract(NormalValue(false, kBias, kExtendedIntegerBit), Multiply(a, a));
    // a * a = product * 2^(2 (exponent - 16383) - 126), its top bit at 127 or 126.
    const Wide product = Product(a.significand, a.significand);
    const bool top = (High(product) >> 63) != 0;
    const Wide normalized = top ? product : product << 1;
    std::uint64_t square = High(normalized);
    // p = square * 2^(-distance - 63).
    const std::int32_t distance = 2 * (kBias - exponent) - (top ? 1 : 0);
    // No square carries out of its significand: with its top bit at 127 it is at most
    // (2^64 - 1)^2, whose high word 2^64 - 2 rounds down; with it at 126 it is below
    // 2^127 - 2^62 (the largest significand whose square is below 2^127, floor(2^63.5),
    // leaves more than 2^63 under it), so the shifted high word is below 2^64 - 1, or
    // equal to it with less than a half below.
    static_cast<void>(RoundSignificand(square, Low(normalized)));
    // p from 1/2 up: 1 - p = (2^64 - square) * 2^-64, in (0, 1/2], is exact in 64 bits.
    if (distance == 1) {
        const std::uint64_t difference = 0 - square;
        const int shift = std::countl_zero(difference);
        return NormalValue(false, kBias - 1 - shift, difference << shift);
    }
    return SubtractMagnitudes(false, kBias, kExtendedIntegerBit, square, distance);
}

}  // namespace circle::soft
