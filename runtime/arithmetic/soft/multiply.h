// Multiplication of the software unit.
#pragma once

#include "runtime/arithmetic/soft/operands.h"
#include "runtime/arithmetic/soft/round_pack.h"
#include "runtime/arithmetic/soft/wide.h"

namespace circle::soft {

// The 128-bit product of the significands has its top bit at 127 or 126.
[[gnu::always_inline]] inline Value MultiplyUnpacked(Unpacked a, Unpacked b) {
    const bool sign = a.sign != b.sign;
    if (a.significand == 0 || b.significand == 0) return Zero(sign);
    return NormalizeOneRoundPack(sign, a.exponent + b.exponent - kBias + 1, Product(a.significand, b.significand));
}

[[gnu::noinline]] inline Extended MultiplySpecial(Extended a, Extended b) {
    Extended result;
    if (SpecialOperands(a, b, &result)) return result;
    NoteDenormals(a, b);
    const bool sign = SignBit(a) != SignBit(b);
    if (IsInfinity(a) || IsInfinity(b)) {
        if (IsZero(a) || IsZero(b)) return InvalidResult();
        return Infinity(sign);
    }
    return MultiplyUnpacked(Unpack(a), Unpack(b));
}

// By a constant power of two, such as 2, only the exponent changes. The test is made
// only where the compiler knows the factor: for any other factor it would cost more
// than it saves.
[[gnu::always_inline]] inline Value Multiply(Value a, Value b) {
    if (!BothNormal(a, b)) [[unlikely]]
        return MultiplySpecial(a, b);
    if (CIRCLE_KNOWN_CONSTANT(b.significand) && b.significand == kExtendedIntegerBit) {
        const std::int32_t exponent = a.exponent + b.exponent - kBias;
        if (IsNormalExponent(exponent)) return NormalValue(a.sign != b.sign, exponent, a.significand);
    }
    return MultiplyUnpacked(UnpackNormal(a), UnpackNormal(b));
}

}  // namespace circle::soft
