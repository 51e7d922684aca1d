// Comparison of the software unit.
#pragma once

#include "runtime/soft/operands.h"
#include "runtime/soft/wide.h"

namespace circle::soft {

// A key that orders magnitudes: zero lowest, then denormals, normals and infinity.
constexpr Wide MagnitudeKey(Extended x) {
    if (IsZero(x)) return 0;
    const Unpacked u = Unpack(x);
    return Join(static_cast<std::uint64_t>(u.exponent + 64), u.significand);
}

// Orders values that are no NaN; +0 equals -0.
constexpr Ordering CompareOrdered(Extended a, Extended b) {
    const Wide keyA = MagnitudeKey(a);
    const Wide keyB = MagnitudeKey(b);
    if (keyA == 0 && keyB == 0) return Ordering::Equal;
    const bool negativeA = SignBit(a);
    if (negativeA != SignBit(b)) return negativeA ? Ordering::Less : Ordering::Greater;
    if (keyA == keyB) return Ordering::Equal;
    return (keyA < keyB) != negativeA ? Ordering::Less : Ordering::Greater;
}

// Normal operands and zeros order by sign, then by exponent and significand together
// (a zero's are all 0), the order reversed for negative ones; +0 equals -0.
constexpr bool IsNormalOrZero(Extended x) { return IsNormal(x) || IsZero(x); }

[[gnu::always_inline]] inline Ordering CompareNormalOrZero(Extended a, Extended b) {
    const Wide keyA = Join(ExponentField(a), a.significand);
    const Wide keyB = Join(ExponentField(b), b.significand);
    if ((keyA | keyB) == 0) return Ordering::Equal;
    const bool negativeA = SignBit(a);
    if (negativeA != SignBit(b)) return negativeA ? Ordering::Less : Ordering::Greater;
    if (keyA == keyB) return Ordering::Equal;
    return (keyA < keyB) != negativeA ? Ordering::Less : Ordering::Greater;
}

// A NaN or an unsupported operand gives unordered and raises invalid.
[[gnu::noinline]] inline Ordering CompareSpecial(Extended a, Extended b) {
    if (IsNaN(a) || IsNaN(b) || IsUnsupported(a) || IsUnsupported(b)) {
        Raise(kFlagInvalid);
        return Ordering::Unordered;
    }
    NoteDenormals(a, b);
    return CompareOrdered(a, b);
}

[[gnu::always_inline]] inline Ordering Compare(Extended a, Extended b) {
    if (!IsNormalOrZero(a) || !IsNormalOrZero(b)) [[unlikely]]
        return CompareSpecial(a, b);
    return CompareNormalOrZero(a, b);
}

}  // namespace circle::soft
