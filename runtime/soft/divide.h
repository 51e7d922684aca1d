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

// The dividend's significand, shifted so that the quotient has its top bit at 63, over
// the divisor's: a 64-bit quotient and an exact remainder decide the rounding.
[[gnu::always_inline]] inline Extended DivideUnpacked(Unpacked a, Unpacked b) {
    const bool sign = a.sign != b.sign;
    if (a.significand == 0) return Zero(sign);
    const bool atLeastOne = a.significand >= b.significand;
    const Wide dividend = Wide{a.significand} << (atLeastOne ? 63 : 64);
    const auto quotient = static_cast<std::uint64_t>(dividend / b.significand);
    const std::uint64_t remainder = Low(dividend) - quotient * b.significand;
    return RoundPack(sign, a.exponent - b.exponent + kBias - (atLeastOne ? 0 : 1), quotient,
                     ExtraFromRemainder(remainder, b.significand));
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
