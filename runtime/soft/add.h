// Addition and subtraction of the software unit.
#pragma once

#include <utility>

#include "runtime/soft/operands.h"
#include "runtime/soft/round_pack.h"
#include "runtime/soft/wide.h"

namespace circle::soft {

// a + b for finite unpacked operands, b.sign already flipped for a subtraction. Both
// significands sit at bit 126 of a 128-bit word, the smaller magnitude shifted right
// with a sticky bit, so that neither the carry of a sum nor the bits of a difference
// are lost. An exact zero difference is +0; -0 + -0 is -0.
inline Extended AddUnpacked(Unpacked a, Unpacked b) {
    if (b.significand == 0) {
        if (a.significand == 0) return Zero(a.sign && b.sign);
        return RoundPack(a.sign, a.exponent, a.significand, 0);
    }
    if (a.significand == 0) return RoundPack(b.sign, b.exponent, b.significand, 0);
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) std::swap(a, b);
    const Wide large = Wide{a.significand} << 63;
    const Wide small = ShiftRightJam(Wide{b.significand} << 63, a.exponent - b.exponent);
    if (a.sign == b.sign) return NormalizeRoundPack(a.sign, a.exponent + 1, large + small);
    const Wide difference = large - small;
    if (difference == 0) return Zero(false);
    return NormalizeRoundPack(a.sign, a.exponent + 1, difference);
}

inline Extended AddSpecial(Extended a, Extended b, bool subtract) {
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

inline Extended Add(Extended a, Extended b) {
    if (!BothNormal(a, b)) [[unlikely]]
        return AddSpecial(a, b, false);
    return AddUnpacked(Unpack(a), Unpack(b));
}

inline Extended Subtract(Extended a, Extended b) {
    if (!BothNormal(a, b)) [[unlikely]]
        return AddSpecial(a, b, true);
    Unpacked ub = Unpack(b);
    ub.sign = !ub.sign;
    return AddUnpacked(Unpack(a), ub);
}

}  // namespace circle::soft
