// The arctangent of one extended value, reduced onto the unit's partial arctangent.
#pragma once

#include "runtime/extended/extended.h"

namespace circle {

// pi rounded to the extended format, and pi/4 and pi/2, the same significand.
inline constexpr Extended kPi{0xC90FDAA22168C235ULL, 0x4000};
inline constexpr Extended kQuarterPi{kPi.significand, kPi.signExponent - 2};
inline constexpr Extended kHalfPi{kPi.significand, kPi.signExponent - 1};
inline constexpr Extended kOne{kExtendedIntegerBit, kExtendedExponentBias};

// arctan a for a positive a that is no NaN, zero, denormal or infinity, through the
// unit's own comparison with 1: a = 1 gives pi/4 itself; below 1 the partial arctangent
// of (a, 1); above 1, pi/2 minus that of (1, a), one rounded subtraction. Every pair
// keeps 0 <= y < x. An unsupported operand compares unordered (raising invalid) and
// goes the way above 1, to the partial arctangent's invalid result.
template <class Unit>
[[gnu::always_inline]] inline typename Unit::Value ReducedArcTangent(typename Unit::Value a) {
    const auto one = Unit::FromBits(kOne);
    const Ordering order = Unit::Compare(a, one);
    if (order == Ordering::Equal) return Unit::FromBits(kQuarterPi);
    if (order == Ordering::Less) return Unit::PartialArcTangent(a, one);
    return Unit::Subtract(Unit::FromBits(kHalfPi), Unit::PartialArcTangent(one, a));
}

// The arctangent of the other operands: NaNs, zeros and denormals come back unchanged,
// infinities give pi/2 with their sign, and an unsupported operand goes to the reduction.
template <class Unit>
inline typename Unit::Value ArcTangentOfSpecial(typename Unit::Value x, Extended bits) {
    if (IsNaN(bits) || ExponentField(bits) == 0) return x;
    const bool negative = SignBit(bits);
    if (IsInfinity(bits)) return Unit::FromBits(WithSign(kHalfPi, negative));
    const auto r = ReducedArcTangent<Unit>(Unit::Abs(x));
    return negative ? Unit::Negate(r) : r;
}

// The same out of line, bits in and out, for a unit that asks for it
// (kSpecialOperandsOutOfLine): its values stay in registers on the normal path instead
// of being built in memory for the call.
template <class Unit>
[[gnu::noinline]] Extended ArcTangentOfSpecialBits(Extended bits) {
    return Unit::ToBits(ArcTangentOfSpecial<Unit>(Unit::FromBits(bits), bits));
}

// arctan x in radians, between -pi/2 and pi/2. A normal |x| is reduced as above by the
// unit's PositiveArcTangent, which gives the same as ReducedArcTangent without
// classifying its operand again. The special operands go to the bits; the rest stays on
// the unit.
template <class Unit>
[[gnu::always_inline]] inline typename Unit::Value ArcTangent(typename Unit::Value x) {
    if constexpr (!Unit::kSpecialOperandsOutOfLine) {
        const Extended bits = Unit::ToBits(x);
        if (!IsNormal(bits)) [[unlikely]]
            return ArcTangentOfSpecial<Unit>(x, bits);
        const auto r = Unit::PositiveArcTangent(Unit::Abs(x));
        return SignBit(bits) ? Unit::Negate(r) : r;
    } else {
        const ValueClass kind = Unit::ClassOf(x);
        if (!kind.normal) [[unlikely]]
            return Unit::FromBits(ArcTangentOfSpecialBits<Unit>(Unit::ToBits(x)));
        const auto r = Unit::PositiveArcTangent(Unit::Abs(x));
        return kind.negative ? Unit::Negate(r) : r;
    }
}

}  // namespace circle
