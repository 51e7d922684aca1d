// Comparison of the software unit.
#pragma once

#include "runtime/arithmetic/soft/operands.h"
#include "runtime/arithmetic/soft/wide.h"

namespace circle::soft {

// A key that orders magnitudes: zero lowest, then denormals, normals and infinity.
constexpr Wide MagnitudeKey(Extended x) {
    if (IsZero(x)) return 0;
    const Unpacked u = Unpack(x);
    return Join(static_cast<std::uint64_t>(u.exponent + 64), u.significand);
}

// Orders two values by their magnitude keys and signs: the order of the keys, reversed
// for negative values; +0 equals -0.
constexpr Ordering OrderByKeys(Wide keyA, Wide keyB, bool negativeA, bool negativeB) {
    if ((keyA | keyB) == 0) return Ordering::Equal;
    if (negativeA != negativeB) return negativeA ? Ordering::Less : Ordering::Greater;
    if (keyA == keyB) return Ordering::Equal;
    return (keyA < keyB) != negativeA ? Ordering::Less : Ordering::Greater;
}

// Orders values that are no NaN.
constexpr Ordering CompareOrdered(Extended a, Extended b) {
    return OrderByKeys(MagnitudeKey(a), MagnitudeKey(b), SignBit(a), SignBit(b));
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

// Normal operands and zeros need no unpacking: exponent and significand together are a
// magnitude key (a zero's is 0).
constexpr bool IsNormalOrZero(Value x) { return x.normal || (x.exponent == 0 && x.significand == 0); }

[[gnu::always_inline]] inline Ordering Compare(Value a, Value b) {
    if (!IsNormalOrZero(a) || !IsNormalOrZero(b)) [[unlikely]]
        return CompareSpecial(a, b);
    return OrderByKeys(Join(static_cast<std::uint64_t>(a.exponent), a.significand),
                       Join(static_cast<std::uint64_t>(b.exponent), b.significand), a.sign, b.sign);
}

}  // namespace circle::soft
