// The arctangent of one extended value, reduced onto the unit's partial arctangent.
#pragma once

#include "runtime/extended.h"

namespace circle {

// pi rounded to the extended format, scaled: pi/4 and pi/2.
inline constexpr std::uint64_t kPiSignificand = 0xC90FDAA22168C235ULL;
inline constexpr Extended kQuarterPi{kPiSignificand, 0x3FFE};
inline constexpr Extended kHalfPi{kPiSignificand, 0x3FFF};
inline constexpr Extended kPi{kPiSignificand, 0x4000};
inline constexpr Extended kOne{kExtendedIntegerBit, kExtendedExponentBias};

// arctan x in radians, between -pi/2 and pi/2. NaNs, zeros and denormals come back
// unchanged, infinities give pi/2 with their sign. |x| = 1 gives pi/4 itself; below 1
// the partial arctangent of (|x|, 1); above 1, pi/2 minus that of (1, |x|), one rounded
// subtraction. Every pair keeps 0 <= y < x. The bits are looked at once, to sort out the
// special operands; the rest stays on the unit.
template <class Unit>
[[gnu::always_inline]] inline typename Unit::Value ArcTangent(typename Unit::Value x) {
    const Extended bits = Unit::ToBits(x);
    if (IsNaN(bits) || ExponentField(bits) == 0) return x;
    const bool negative = SignBit(bits);
    if (IsInfinity(bits)) return Unit::FromBits(WithSign(kHalfPi, negative));
    const auto one = Unit::FromBits(kOne);
    const auto a = Unit::Abs(x);
    typename Unit::Value r;
    const Ordering order = Unit::Compare(a, one);
    if (order == Ordering::Equal) {
        r = Unit::FromBits(kQuarterPi);
    } else if (order == Ordering::Less) {
        r = Unit::PartialArcTangent(a, one);
    } else {
        r = Unit::Subtract(Unit::FromBits(kHalfPi), Unit::PartialArcTangent(one, a));
    }
    return negative ? Unit::Negate(r) : r;
}

}  // namespace circle
