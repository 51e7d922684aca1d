// The arctangent of a normal positive value on the software unit: the reduction of
// ArcTangent (runtime/extended/arc_tangent.h) onto the partial arctangent, with the pair's
// operands known to be normal and one of them 1, so that nothing is classified again.
#pragma once

#include <cstdint>

#include "runtime/arithmetic/soft/add.h"
#include "runtime/arithmetic/soft/partial_arc_tangent.h"
#include "runtime/extended/arc_tangent.h"

namespace circle::soft {

// Below 2^-63 r would reach past a 128-bit magnitude at the scale of pi/2.
inline constexpr int kWidestScaleShift = 63;

// pi/2 - r, rounded, for 0 < r < pi/4: the difference of 128-bit magnitudes at the scale
// of pi/2, whose top bit is at 127; r, shifted to that scale by 1 to 63 bits, keeps every
// bit. The difference lies above pi/4, its top bit at 127 or 126. A smaller r (from a
// above 2^63, a denormal one raising denormal) goes to the subtraction itself.
[[gnu::always_inline]] inline Value SubtractFromHalfPi(Value r) {
    const int scaleShift = ExponentField(kHalfPi) - r.exponent;
    if (scaleShift > kWidestScaleShift) [[unlikely]]
        return Subtract(kHalfPi, r);
    const std::uint64_t scaledLow = r.significand << (64 - scaleShift);
    const std::uint64_t borrow = scaledLow != 0 ? 1 : 0;
    const WideWords difference{kHalfPi.significand - (r.significand >> scaleShift) - borrow, 0 - scaledLow};
    return NormalizeOneRoundPackNormal(false, ExponentField(kHalfPi), difference);
}

// arctan a for a normal a > 0, as ReducedArcTangent gives it: pi/4 at 1, the partial
// arctangent of (a, 1) below (its ratio a itself) and pi/2 minus that of (1, a) above
// (its ratio 1/a, exact for a power of two, else through the reciprocal).
[[gnu::always_inline]] inline Value PositiveArcTangent(Value a) {
    const std::int32_t exponent = a.exponent - kBias;
    if (exponent < 0) return FirstOctantAngle(false, SignificandRatio(a.significand, kExtendedIntegerBit), exponent);
    if (exponent == 0 && a.significand == kExtendedIntegerBit) return kQuarterPi;
    return SubtractFromHalfPi(FirstOctantAngle(false, SignificandRatio(kExtendedIntegerBit, a.significand), -exponent));
}

}  // namespace circle::soft
