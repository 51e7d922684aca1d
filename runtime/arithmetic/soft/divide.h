// Division of the software unit.
#pragma once

#include "runtime/arithmetic/soft/operands.h"
#include "runtime/arithmetic/soft/round_pack.h"
#include "runtime/arithmetic/soft/wide.h"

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

// The quotient of the scaled dividend a * 2^(63 or 64), by one 128/64-bit division,
// rounded to nearest from its remainder: up when twice the remainder is above d,
// that is when the remainder is above floor(d / 2). No quotient of significands lies
// halfway between integers (twice it, a * 2^(64 or 65) / d, is an integer only when d
// takes all its factors of two out of 2^64 or more, so it is never odd), and none rounds
// up to 2^64: it is at most 2^64 - 2^63 / d, below 2^64 - 1/2, for a >= d (a < 2d), and
// at most 2^64 - 2^64 / d for a < d. sign is the result's sign.
[[gnu::always_inline]] inline Value DivideSignificands(bool sign, std::int32_t exponent, std::uint64_t a,
                                                       std::uint64_t d) {
    const int belowOne = BelowOne(a, d);
    exponent -= belowOne;
    // The division first: it takes longest, and the range check can wait for it.
    const auto [quotient, remainder] = DivideWide(ScaledDividend(a, belowOne), d);
    if (!IsNormalExponent(exponent)) [[unlikely]]
        return LongDivide(sign, exponent, a, d, belowOne);
    // Exact quotients are rare, and where they are not they come in patterns, so a
    // branch: cheaper than making the flag from the remainder.
    if (remainder != 0) [[likely]]
        Raise(kFlagInexact);
    return NormalValue(sign, exponent, quotient + (remainder > (d >> 1) ? 1 : 0));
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
    if (IsInfinity(b) || IsZero(a)) return Zero(sign);
    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    return DivideSignificands(sign, x.exponent - y.exponent + kBias, x.significand, y.significand);
}

[[gnu::always_inline]] inline Value Divide(Value a, Value b) {
    if (!BothNormal(a, b)) [[unlikely]]
        return DivideSpecial(a, b);
    return DivideSignificands(a.sign != b.sign, a.exponent - b.exponent + kBias, a.significand, b.significand);
}

}  // namespace circle::soft
