// A high-precision reference for the arctangent: the two extended values around the
// exact arctan(y / x), from a big-integer series independent of any unit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "runtime/extended/extended.h"
#include "runtime/testing/exact_extended.h"

namespace circle::testing {

using BigNumber = BigUnsigned;

inline constexpr int kBias = kExtendedExponentBias;
inline constexpr int kGuardBits = 448;
inline constexpr int kLowestExponent = 1 - kBias;  // of the smallest normal

// The extended values just below and just above arctan(y / x), for positive finite y
// and x, from Euler's series arctan(p/q) = sum over n of (2^2n (n!)^2 / (2n+1)!)
// p q^-1 (p^2 / (p^2 + q^2))^n q^2 / (p^2 + q^2), summed in fixed point with at least
// kGuardBits bits below the result's leading bit.
struct Neighbours {
    Extended down;
    Extended up;
    std::optional<Extended> other;
    // The one nearer the exact value, when that lies farther than 2^-kNearestMargin of a
    // unit from halfway between them.
    std::optional<Extended> nearest;
};

// Before rounding, the partial arctangent errs by less than 2^-14 of a unit on its table
// path (see partial_arc_tangent.h) and by less still elsewhere, so away from halfway it
// rounds to nearest.
inline constexpr int kNearestMargin = 12;

inline int UnbiasedExponentOfUnit(Extended v) {  // v = significand * 2^this
    return (ExponentField(v) == 0 ? 1 : ExponentField(v)) - kBias - 63;
}

inline Extended FromGrid(std::uint64_t significand, int ulpExponent) {
    if (significand == 0) return {0, 0};
    int field = ulpExponent + 63 + kBias;
    if ((significand >> 63) == 0) field = 0;  // denormal grid
    return {significand, static_cast<std::uint16_t>(field)};
}

// arctan(p/q) * 2^precision for p <= q, within a few hundred units.
inline BigNumber SeriesFixed(const BigNumber& p, const BigNumber& q, int precision) {
    const BigNumber p2 = p * p;
    const BigNumber sum = p2 + q * q;
    const BigNumber u = BigNumber::Divide(p2.Shifted(precision), sum);
    BigNumber term = BigNumber::Divide((p * q).Shifted(precision), sum);
    BigNumber result = term;
    for (std::uint32_t n = 1; !term.IsZero(); ++n) {
        term = (term * u).ShiftedRight(precision) * (2 * n) / (2 * n + 1);
        result = result + term;
    }
    return result;
}

// Above 1: arctan t = 2 arctan 1 - arctan(1/t).
// The grid point after (or before) significand * 2^ulpExponent.
inline Extended Next(std::uint64_t significand, int ulpExponent) {
    if (significand == ~std::uint64_t{0}) return FromGrid(kExtendedIntegerBit, ulpExponent + 1);
    return FromGrid(significand + 1, ulpExponent);
}
inline Extended Previous(std::uint64_t significand, int ulpExponent) {
    if (significand == kExtendedIntegerBit && ulpExponent > kLowestExponent - 63)
        return FromGrid(~std::uint64_t{0}, ulpExponent - 1);
    return FromGrid(significand - 1, ulpExponent);
}

inline Neighbours ReferenceArcTangent(Extended y, Extended x) {
    const int ey = UnbiasedExponentOfUnit(y);
    const int ex = UnbiasedExponentOfUnit(x);
    const BigNumber p = BigNumber(y.significand).Shifted(std::max(0, ey - ex));
    const BigNumber q = BigNumber(x.significand).Shifted(std::max(0, ex - ey));
    const int ratioExponent = p.BitLength() - q.BitLength();  // t is near 2^this
    const int precision = kGuardBits + std::max(0, -ratioExponent) + 64;
    BigNumber result;
    if (q < p) {
        const BigNumber one(1);
        result = SeriesFixed(one, one, precision).Shifted(1) - SeriesFixed(q, p, precision);
    } else {
        result = SeriesFixed(p, q, precision);
    }
    // result is arctan(t) * 2^precision within some hundred units.
    const int e = result.BitLength() - 1 - precision;
    const int ulpExponent = std::max(e, kLowestExponent) - 63;
    const int dropped = ulpExponent + precision;
    EXPECT_GT(dropped, 32);
    std::uint64_t down = result.BitsFrom(dropped);
    const BigNumber rest = result - BigNumber(down).Shifted(dropped);
    // The reference must be far enough from a grid point to tell down from up.
    // Within the series' error of a grid point, the exact value may lie on either side
    // of it: its other neighbour is allowed as well.
    constexpr int kMargin = 16;
    Neighbours n{FromGrid(down, ulpExponent), Next(down, ulpExponent), std::nullopt, std::nullopt};
    if (rest.BitLength() <= kMargin) n.other = Previous(down, ulpExponent);
    if ((BigNumber(1).Shifted(dropped) - rest).BitLength() <= kMargin) n.other = Next(down + 1, ulpExponent);
    const BigNumber half = BigNumber(1).Shifted(dropped - 1);
    const bool belowHalf = rest < half;
    const BigNumber offHalfway = belowHalf ? half - rest : rest - half;
    if (offHalfway.BitLength() > dropped - kNearestMargin) n.nearest = belowHalf ? n.down : n.up;
    return n;
}

inline std::string Show(Extended v) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", v.signExponent, static_cast<unsigned long long>(v.significand));
    return text;
}

inline void ExpectAmongNeighbours(const Neighbours& n, Extended y, Extended x, Extended result) {
    EXPECT_TRUE(result == n.down || result == n.up || (n.other && result == *n.other))
        << "arctan(" << Show(y) << " / " << Show(x) << ") = " << Show(result) << ", not " << Show(n.down) << " or "
        << Show(n.up);
}

inline void ExpectBetweenNeighbours(Extended y, Extended x, Extended result) {
    ExpectAmongNeighbours(ReferenceArcTangent(y, x), y, x, result);
}

// Between the neighbours, and the nearer one away from halfway.
inline void ExpectNearest(Extended y, Extended x, Extended result) {
    const Neighbours n = ReferenceArcTangent(y, x);
    if (n.nearest)
        EXPECT_EQ(Show(result), Show(*n.nearest)) << "arctan(" << Show(y) << " / " << Show(x) << ")";
    else
        ExpectAmongNeighbours(n, y, x, result);
}

}  // namespace circle::testing
