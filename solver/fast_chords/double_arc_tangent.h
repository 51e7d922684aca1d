// The angle of a pair (x, y), x and y positive, in double arithmetic on lanes, without a
// library: one division and a polynomial.
#pragma once

#include "solver/fast_chords/lane_constants.h"

namespace circle::fast_chords {

// arctan z = z + z^3 R(z^2) for |z| <= tan(pi/8): R is the polynomial in w = z^2 below,
// of degree 11, that interpolates (arctan z - z) / z^3 at the 12 Chebyshev nodes of
// 0 <= w <= 1.0001 tan^2(pi/8) (near minimax), its coefficients rounded to doubles (made
// by tests/arc_tangent_fit.cpp, whose fit the kernel tests hold these to). So, z + z^3 R(w)
// in exact arithmetic is within 2^-58.1 of arctan z relative to it over the whole range
// (checked at 20,000 points in 60-digit arithmetic; the tests hold it against the software
// unit's arctangent): below 2^-57 = u / 16, u = 2^-53 the unit roundoff.
inline constexpr double kArcTangentTerms[] = {
    -0x1.5555555555555p-2, 0x1.9999999999953p-3, -0x1.249249248d7dcp-3, 0x1.c71c71c303dbbp-4,
    -0x1.745d165dc9713p-4, 0x1.3b1392d519db1p-4, -0x1.110e87b4357d2p-4, 0x1.e19a0bfa3eef9p-5,
    -0x1.ac7a5a79b3f26p-5, 0x1.74dccfb93fff0p-5, -0x1.1b311bb48c215p-5, 0x1.0acd9e91a5a35p-6,
};
inline constexpr int kArcTangentTermCount = sizeof(kArcTangentTerms) / sizeof(kArcTangentTerms[0]);

// tan(pi/8) = sqrt 2 - 1, the reduction's bound, and pi/2, pi/4 as pairs of doubles (the
// software unit's pi, so that they are within 2^-65 of the true values).
inline constexpr double kTanEighthPi = 0x1.a827999fcef32p-2;
inline constexpr double kHalfPiHigh = kPiHigh / 2;
inline constexpr double kHalfPiLow = kPiLow / 2;
inline constexpr double kQuarterPiHigh = kPiHigh / 4;
inline constexpr double kQuarterPiLow = kPiLow / 4;

// arctan z for |z| <= tan(pi/8) (1 + 2^-40). R by Estrin's scheme, in powers w^2, w^4,
// w^8, so that its chain of dependent operations is five deep instead of eleven. Error,
// relative to arctan z, with w = z^2 <= 0.1716, |R| in [0.29, 1/3] and
// arctan z >= 0.9428 |z|: the fit, u / 16; w and z w rounded, 2u on z^3; R: the four sums
// on the way to it from c_0 (c_0 + c_1 w, then the terms in w^2, w^4, w^8), u each, and
// the products and the other pairs, each weighted by its size against R (below 0.12),
// under u in all: within 5u of R; the product z w R rounded, u; so within 8u of z^3 R,
// whose size is at most 0.0607 of arctan z: 0.49u; the final sum rounded, u. In all
// eta <= 1.6u, with or without fused multiply-adds.
template <class L>
[[gnu::always_inline]] inline typename L::D SmallArcTangent(typename L::D z) {
    using D = typename L::D;
    static_assert(kArcTangentTermCount == 12);
    const auto c = [](int k) { return L::Splat(kArcTangentTerms[k]); };
    const D w = z * z;
    const D w2 = w * w;
    const D w4 = w2 * w2;
    const D w8 = w4 * w4;
    const D low = L::MulAdd(L::MulAdd(c(3), w, c(2)), w2, L::MulAdd(c(1), w, c(0)));
    const D middle = L::MulAdd(L::MulAdd(c(7), w, c(6)), w2, L::MulAdd(c(5), w, c(4)));
    const D high = L::MulAdd(L::MulAdd(c(11), w, c(10)), w2, L::MulAdd(c(9), w, c(8)));
    const D r = L::MulAdd(high, w8, L::MulAdd(middle, w4, low));
    return L::MulAdd(z * w, r, z);
}

// theta = arctan(y / x) for positive x and y, in (0, pi/2), reduced onto |z| <= tan(pi/8):
// near 0 z = y / x itself; near pi/2, theta = pi/2 - arctan(x / y); between them
// theta = pi/4 + arctan((y - x) / (y + x)), the pair turned by pi/4. The division is one
// for the three. The error of theta against arctan t, t = y / x, relative to theta, when
// y carries a relative error of 2.01u (as the sine does, chord_lanes.h), the intrinsic
// part (d theta / theta <= d t / t, since t / ((1 + t^2) arctan t) <= 1) aside:
// - near 0: the division, u; eta, 1.6u: 2.6u.
// - near pi/2 (theta >= 3 pi / 8 = 1.178): the division, u in z, at most 0.354u in
//   arctan z (z / (1 + z^2) <= 0.354); eta times arctan z <= 0.393, 0.63u; the low part's
//   sum, 0.393u; that is 1.38u over theta, 1.17u, and the final sum, u: 2.17u.
// - between (theta >= pi/8 = 0.3927): y - x, y + x and their quotient, 3u in z, 1.061u in
//   arctan z; eta, 0.63u; the low part's sum, 0.393u; the constant, 2^-65: 2.09u over
//   theta, 5.32u, and the final sum, u: 6.32u.
// So within 6.32u of theta beyond the intrinsic part.
template <class L>
[[gnu::always_inline]] inline typename L::D PairAngle(typename L::D y, typename L::D x) {
    using D = typename L::D;
    using I = typename L::I;
    const I nearZero = L::LessEqual(y, x * kTanEighthPi);
    const I nearHalfPi = L::LessEqual(x, y * kTanEighthPi);
    const D numerator = L::Select(nearZero, y, L::Select(nearHalfPi, x, y - x));
    const D denominator = L::Select(nearZero, x, L::Select(nearHalfPi, y, y + x));
    const D reduced = SmallArcTangent<L>(numerator / denominator);
    const D turned = L::Value(L::Bits(reduced) ^ (nearHalfPi & kSignBit));
    const D baseHigh =
        L::Select(nearZero, L::Splat(0.0), L::Select(nearHalfPi, L::Splat(kHalfPiHigh), L::Splat(kQuarterPiHigh)));
    const D baseLow =
        L::Select(nearZero, L::Splat(0.0), L::Select(nearHalfPi, L::Splat(kHalfPiLow), L::Splat(kQuarterPiLow)));
    return baseHigh + (baseLow + turned);
}

}  // namespace circle::fast_chords
