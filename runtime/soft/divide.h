// Division of the software unit.
#pragma once

#include "runtime/soft/operands.h"
#include "runtime/soft/round_pack.h"
#include "runtime/soft/wide.h"

namespace circle::soft {

// The bits below a quotient from its exact remainder: 0 when exact, otherwise below,
// at or above one half, with a sticky bit.
constexpr std::uint64_t ExtraFromRemainder(std::uint64_t remainder, std::uint64_t divisor) {
    if (remainder == 0) return 0;
    const std::uint64_t rest = divisor - remainder;
    if (remainder < rest) return 1;
    return remainder == rest ? kHalf : kHalf | 1;
}

// 1 when a < d, else 0, for significands: the sign of a - d, which is below 2^63 in
// size. Arithmetic, where GCC would make a comparison a branch, and which way it goes is
// as good as random.
constexpr int BelowOne(std::uint64_t a, std::uint64_t d) { return static_cast<int>((a - d) >> 63); }

// The dividend that gives the significands' quotient its top bit at 63: a << 63 when
// a >= d, a << 64 when a < d; either is below d * 2^64.
constexpr Wide ScaledDividend(std::uint64_t a, int belowOne) {
    return Join(belowOne != 0 ? a : a >> 1, (a << 63) & (static_cast<std::uint64_t>(belowOne) - 1));
}

// The quotient by one 128/64-bit division, rounded from its exact remainder: for results
// outside the normal range, which RoundPack denormalizes or overflows.
[[gnu::noinline]] inline Extended LongDivide(bool sign, std::int32_t exponent, std::uint64_t a, std::uint64_t d,
                                             int belowOne) {
    const auto [quotient, remainder] = DivideWide(ScaledDividend(a, belowOne), d);
    return RoundPack(sign, exponent, quotient, ExtraFromRemainder(remainder, d));
}

// floor((2^128 - 1) / d) - 2^64 for a significand d: the quotient of
// (2^64 - 1 - d) * 2^64 + 2^64 - 1 by d. It depends on the divisor alone, so it overlaps
// whatever computes the dividend.
[[gnu::always_inline]] inline std::uint64_t ReciprocalOf(std::uint64_t d) {
    return DivideWide(Join(~d, ~std::uint64_t{0}), d).quotient;
}

// high:low over a significand d, for high < d and low < 2^63, by the reciprocal v of d
// (Moller and Granlund's division by an invariant integer). The high word of
// (2^64 + v) * high + low, plus one, is the quotient or one above it, and the
// remainder modulo 2^64 exceeds that product's low word exactly when it is one above.
// Their second correction, for a quotient one short, is never needed with low below
// 2^63: a right candidate's remainder is then below the low word, a wrong one's above.
[[gnu::always_inline]] inline QuotientRemainder DivideByReciprocal(std::uint64_t high, std::uint64_t low,
                                                                   std::uint64_t d, std::uint64_t v) {
    const ProductWords product = MultiplyWords(v, high);
    const std::uint64_t estimateLow = product.low + low;
    const std::uint64_t candidate = product.high + high + (estimateLow < low ? 1 : 0) + 1;
    const std::uint64_t remainder = low - candidate * d;
    // All ones when the candidate is one too large: a mask, not a branch, since which way
    // it goes is as good as random.
    const std::uint64_t over = 0 - static_cast<std::uint64_t>(remainder > estimateLow);
    return {candidate + over, remainder + (d & over)};
}

// The rounded quotient is that of the scaled dividend plus half of d, rounded down; its
// remainder is that half exactly when the quotient is exact. No quotient of significands
// lies halfway between integers: twice it, a * 2^(64 or 65) / d, is an integer only when
// d takes all its factors of two out of 2^64 or more, so it is never odd.
//
// The dividend's low word is the half, below 2^63, except for an odd a >= d, whose bit
// 63 joins it: then 2^63 plus the half is at least d, and taking d out of it leaves at
// most 2^62 and one more for the quotient.
[[gnu::always_inline]] inline Extended DivideUnpacked(Unpacked a, Unpacked b) {
    const bool sign = a.sign != b.sign;
    if (a.significand == 0) return Zero(sign);
    const std::uint64_t d = b.significand;
    const int belowOne = BelowOne(a.significand, d);
    const std::int32_t exponent = a.exponent - b.exponent + kBias - belowOne;
    const std::uint64_t half = d >> 1;
    const std::uint64_t high = belowOne != 0 ? a.significand : a.significand >> 1;
    const std::uint64_t oddBit = a.significand & static_cast<std::uint64_t>(belowOne ^ 1);
    const std::uint64_t low = half + ((kHalf - d) & (0 - oddBit));
    auto [quotient, remainder] = DivideByReciprocal(high, low, d, ReciprocalOf(d));
    quotient += oddBit;
    const bool normal = static_cast<std::uint32_t>(exponent - 1) < static_cast<std::uint32_t>(kMaxExponent - 1);
    if (!normal) [[unlikely]]
        return LongDivide(sign, exponent, a.significand, d, belowOne);
    Raise(static_cast<std::uint8_t>((remainder != half ? 1 : 0) * kFlagInexact));
    return Pack(sign, exponent, quotient);
}

[[gnu::noinline]] inline Extended DivideSpecial(Extended a, Extended b) {
    Extended result;
    if (SpecialOperands(a, b, &result)) return result;
    const bool sign = SignBit(a) != SignBit(b);
    if (IsInfinity(a)) {
        NoteDenormals(a, b);
        return IsInfinity(b) ? InvalidResult() : Infinity(sign);
    }
    if (IsZero(b)) {
        if (IsZero(a)) return InvalidResult();
        Raise(kFlagZeroDivide);
        return Infinity(sign);
    }
    NoteDenormals(a, b);
    if (IsInfinity(b)) return Zero(sign);
    return DivideUnpacked(Unpack(a), Unpack(b));
}

[[gnu::always_inline]] inline Extended Divide(Extended a, Extended b) {
    if (!BothNormal(a, b)) [[unlikely]]
        return DivideSpecial(a, b);
    return DivideUnpacked(Unpack(a), Unpack(b));
}

}  // namespace circle::soft
