// Addition and subtraction of the software unit.
#pragma once

#include <utility>

#include "runtime/soft/operands.h"
#include "runtime/soft/round_pack.h"
#include "runtime/soft/wide.h"

namespace circle::soft {

// Both significands sit at bit 126 of a 128-bit word, the smaller magnitude shifted
// right, so that neither the carry of a sum nor the bits of a difference are lost; an
// exponent difference up to 63 shifts out nothing but zeros.
inline constexpr std::int32_t kExactAlignment = 63;

// a + b for finite unpacked operands, b.sign already flipped for a subtraction, the
// smaller magnitude shifted with a sticky bit. An exact zero difference is +0; -0 + -0
// is -0.
[[gnu::noinline]] inline Extended AddUnpacked(Unpacked a, Unpacked b) {
    if (b.significand == 0) {
        if (a.significand == 0) return Zero(a.sign && b.sign);
        return RoundPack(a.sign, a.exponent, a.significand, 0);
    }
    if (a.significand == 0) return RoundPack(b.sign, b.exponent, b.significand, 0);
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) std::swap(a, b);
    const Wide large = Wide{a.significand} << 63;
    const Wide small = ShiftRightJam(Wide{b.significand} << 63, a.exponent - b.exponent);
    const Wide sum = a.sign == b.sign ? large + small : large - small;
    if (sum == 0) return Zero(false);
    return NormalizeRoundPack(a.sign, a.exponent + 1, sum);
}

// Two normal operands no more than 63 binary places apart.
[[gnu::always_inline]] inline Extended AddNormal(Extended a, Extended b, bool flipB) {
    const bool signA = SignBit(a);
    const bool signB = SignBit(b) != flipB;
    const std::int32_t exponentA = ExponentField(a);
    const std::int32_t exponentB = ExponentField(b);
    const bool swap = exponentA < exponentB || (exponentA == exponentB && a.significand < b.significand);
    const std::int32_t exponent = swap ? exponentB : exponentA;
    const std::int32_t distance = swap ? exponentB - exponentA : exponentA - exponentB;
    if (distance > kExactAlignment) [[unlikely]]
        return AddUnpacked({signA, exponentA, a.significand}, {signB, exponentB, b.significand});
    const Wide large = Wide{swap ? b.significand : a.significand} << 63;
    const Wide small = (Wide{swap ? a.significand : b.significand} << 63) >> distance;
    const bool sign = swap ? signB : signA;
    if (signA == signB) return NormalizeOneRoundPack(sign, exponent + 1, large + small);
    const Wide difference = large - small;
    if (difference == 0) [[unlikely]]
        return Zero(false);
    return NormalizeRoundPack(sign, exponent + 1, difference);
}

[[gnu::noinline]] inline Extended AddSpecial(Extended a, Extended b, bool subtract) {
    Extended result;
    if (SpecialOperands(a, b, &result)) return result;
    const bool signB = SignBit(b) != subtract;
    if (IsInfinity(a) || IsInfinity(b)) {
        NoteDenormals(a, b);
        if (IsInfinity(a) && IsInfinity(b) && SignBit(a) != signB) return InvalidResult();
        return IsInfinity(a) ? a : Infinity(signB);
    }
    NoteDenormals(a, b);
    Unpacked ub = Unpack(b);
    ub.sign = signB;
    return AddUnpacked(Unpack(a), ub);
}

[[gnu::always_inline]] inline Extended Add(Extended a, Extended b) {
    if (!BothNormal(a, b)) [[unlikely]]
        return AddSpecial(a, b, false);
    return AddNormal(a, b, false);
}

[[gnu::always_inline]] inline Extended Subtract(Extended a, Extended b) {
    if (!BothNormal(a, b)) [[unlikely]]
        return AddSpecial(a, b, true);
    return AddNormal(a, b, true);
}

}  // namespace circle::soft
