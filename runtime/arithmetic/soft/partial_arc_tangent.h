// The partial arctangent of the software unit: arctan(y / x) of a pair, in the quadrant
// of (x, y), the x87's fpatan. Not bit for bit: the angle is held within 2^-14.1 of a
// unit of the exact one before rounding (the bounds below), so it is correctly rounded
// but near halfway, and within one unit of fpatan, which is not correctly rounded
// either.
#pragma once

#include <cstdint>

#include "runtime/arithmetic/soft/arc_tangent_table.h"
#include "runtime/arithmetic/soft/fixed_point.h"
#include "runtime/arithmetic/soft/operands.h"
#include "runtime/arithmetic/soft/reciprocal.h"
#include "runtime/arithmetic/soft/round_pack.h"
#include "runtime/arithmetic/soft/wide.h"

namespace circle::soft {

// A positive value magnitude * 2^(exponent - 16383 - 127), the magnitude's top bit at 127
// or 126.
struct WideValue {
    std::int32_t exponent;
    Wide magnitude;
};

// The same, its magnitude kept as two words: the table's sum.
struct WordValue {
    std::int32_t exponent;
    WideWords magnitude;
};

// A ratio of significands y / x, between 1/2 and 2, as magnitude * 2^(shift - 127) with
// bit 127 of the magnitude set.
struct SignificandQuotient {
    std::int32_t shift;  // 0 or -1
    WideWords magnitude;
};

// Exact and without division when x is a power of two; otherwise through the reciprocal
// of x, below the ratio by less than 2^-91 of it: the reciprocal itself when y is a
// power of two (the pair (1, a) of an arctangent above 1), else its product with y.
[[gnu::always_inline]] inline SignificandQuotient SignificandRatio(std::uint64_t y, std::uint64_t x) {
    if (x == kExtendedIntegerBit) return {0, {y, 0}};
    const WideWords reciprocal = Reciprocal(x);  // 2^191 / x
    if (y == kExtendedIntegerBit) return {-1, reciprocal};
    Wide top = Product(y, reciprocal.high) + ProductHigh(y, reciprocal.low);  // y 2^127 / x
    const std::int32_t shift = (High(top) >> 63) != 0 ? 0 : -1;
    if (shift != 0) top <<= 1;
    return {shift, {High(top), Low(top)}};
}

inline constexpr std::int32_t kSmallRatioExponent = -9;         // below 2^-9 the series in t alone
inline constexpr std::int32_t kNegligibleSquareExponent = -42;  // t^2 below 2^-84

// arctan t = t (1 - t^2/3 + t^4/5 - ... + t^8/9 - t^10/11) for t = m * 2^(e - 127) below
// 2^-9: what follows t is below 2^-18 of it and its terms from t^12 on below 2^-108.
// The reduction of t keeps at least a sticky unit, since arctan t < t.
inline WideValue SmallArcTangent(Wide m, std::int32_t e) {
    constexpr std::uint64_t kInverseOdd[] = {0x5555555555555555ULL, 0x3333333333333333ULL, 0x2492492492492492ULL,
                                             0x1C71C71C71C71C71ULL, 0x1745D1745D1745D1ULL};  // 1/3 .. 1/11
    const std::uint64_t top = High(m);
    Wide reduction = 1;
    if (e > kNegligibleSquareExponent) {
        // s = t^2 scaled by 2^82, the polynomial in s scaled by 2^64.
        const auto s = static_cast<std::uint64_t>(Product(top, top) >> (44 - 2 * e));
        std::uint64_t q = kInverseOdd[4];
        for (int i = 3; i >= 0; --i) q = kInverseOdd[i] - static_cast<std::uint64_t>(Product(s, q) >> 82);
        const std::uint64_t sq = High(Product(s, q));  // t^2 q scaled by 2^82
        reduction += Product(top, sq) >> 18;
    }
    return {e + kBias, m - reduction};
}

// arctan t for t = m * 2^(e - 127) from 2^-9 up to 1, its magnitude at the scale of the
// sum of t's binade b = e + 10, 2^(137 - b), with its top bit at 126 or 127. c = k/512 is the
// nearest table point, d = t - c with |d| <= 2^-10, and
// arctan t = arctan c + w d + d^2 g(d), g(d) = a_2 + a_3 d + d^2 (a_4 + a_5 d + d^2 (a_6 + a_7 d)).
// t * 2^137 = m * 2^(e + 10) is k * 2^128 + d * 2^137: the low 128 bits of the shifted
// m, taken as signed, are d once their top bit is rounded into k; their high word is d
// scaled by 2^73, exact for a t with a 64-bit significand, on which the polynomial
// starts at once. Products whose error may reach 2^-40 of their scale come from short
// factors (one product of 64 bits, not 128); the others keep every bit.
// Errors, in units of the result's last place (bounds taken over every entry): the
// dropped terms from d^8 on, below 2^-15.9 (at k = 1, where a_8 is near -c and a_9 near
// 1/9; below 2^-20 for c from 1/2 on); g's truncated products and rounded coefficients,
// within 4 units of 2^-q, times d^2 <= 2^-20, below 2^-15.0; d * 2^73 truncated (for a
// ratio from a reciprocal), which moves d^2 by less than 2^-81 and g by less than 2^-73,
// below 2^-16.8; w d, arctan c and a ratio from a reciprocal (2^-91 of it), below 2^-26.
// In all below 2^-14.1 of a unit, so that few results are rounded the other way.
[[gnu::always_inline]] inline WordValue TableArcTangent(WideWords m, std::int32_t e) {
    const int binade = e + 10;  // 1 .. 9
    const WideWords scaled = ShiftLeftShort(m, binade);
    const std::uint64_t dHigh = scaled.high;
    const std::uint64_t k = (m.high >> (64 - binade)) + (dHigh >> 63);
    const ArcTangentEntry& entry = kArcTangentTable[EntryIndex(k, binade)];
    const auto d = static_cast<std::int64_t>(dHigh);
    const std::int64_t d2 = MultiplyHigh(d, d);  // d^2 scaled by 2^82
    // g scaled by 2^q. a_6 + a_7 d and its product with d^2 may be off by two units of
    // their scales, 2^(q - 36) and 2^(q - 18).
    const std::int64_t a67 = entry.a6 + MultiplyHighByShort(d, entry.a7);
    const std::int64_t a47 = entry.a4 + MultiplyHigh(d, entry.a5) + MultiplyHighByShort(d2, a67);
    const std::int64_t g = entry.a2 + MultiplyHigh(d, entry.a3) + MultiplyHigh(d2, a47);
    // d^2 g is scaled by 2^(82 + q), the sum by 2^(137 - b): the same shift for all.
    constexpr int kSquareShift = 82 + GScale(0) - SumScale(0);
    const SignedWide squareTerm = (SignedWide{d2} * g) >> kSquareShift;
    // w d at the sum's scale: the weight holds w at 2^(64 - b), to within the 2^-32 of
    // a unit that weightLow adds; weightLow and the low word of d (a reciprocal's bits
    // below d's unit) add short products, within 2^33 units. Both are unsigned, so that
    // they add without a sign to extend: weightLow's is taken of d + 2^63, and the
    // entry's angle has the 2^31 weightLow this adds taken off.
    const std::uint64_t offsetD = dHigh ^ kExtendedIntegerBit;  // d + 2^63
    WideWords sum{entry.angleHigh, std::uint64_t{entry.angleLow} << kAngleLowDropped};
    sum.Add((offsetD >> 32) * entry.weightLow);
    sum.Add((scaled.low >> 32) * static_cast<std::uint64_t>(entry.weight >> 32));
    sum.Add(SignedWide{d} * entry.weight + squareTerm);
    return {kBias + 127 - SumScale(binade), sum};
}

// pi scaled by 2^126 is pi/4 scaled by 2^128.
inline constexpr Wide kPiFixed126 = kQuarterPiFixed;
inline constexpr std::int32_t kFixed126Exponent = kBias + 1;  // of a value scaled by 2^126
inline constexpr std::int32_t kFixed128Exponent = kBias - 1;  // of a value scaled by 2^128

inline Extended PackFixed126(bool sign, Wide value) { return NormalizeRoundPack(sign, kFixed126Exponent, value); }

// arctan t, rounded, for a ratio t = magnitude * 2^(e - 127) below 1 with
// e = exponentDifference + ratio.shift: the series in t alone below 2^-9, the table above.
[[gnu::always_inline]] inline Value FirstOctantAngle(bool sign, SignificandQuotient ratio,
                                                     std::int32_t exponentDifference) {
    const std::int32_t e = exponentDifference + ratio.shift;
    if (e < kSmallRatioExponent) {
        const WideValue angle = SmallArcTangent(ratio.magnitude.Value(), e);
        return NormalizeRoundPack(sign, angle.exponent, angle.magnitude);
    }
    const WordValue angle = TableArcTangent(ratio.magnitude, e);
    return NormalizeOneRoundPackNormal(sign, angle.exponent, angle.magnitude);
}

// The angle of (x, y) for 0 < |y| < x, between -pi/4 and pi/4. The solver's pairs, (t, 1)
// and (1, a), take paths of their own: the ratio exact, or a reciprocal.
[[gnu::always_inline]] inline Extended FirstOctant(Unpacked y, Unpacked x) {
    const std::int32_t difference = y.exponent - x.exponent;
    if (x.significand == kExtendedIntegerBit)
        return FirstOctantAngle(y.sign, SignificandRatio(y.significand, kExtendedIntegerBit), difference);
    if (y.significand == kExtendedIntegerBit)
        return FirstOctantAngle(y.sign, SignificandRatio(kExtendedIntegerBit, x.significand), difference);
    return FirstOctantAngle(y.sign, SignificandRatio(y.significand, x.significand), difference);
}

// The angle of (x, y) for finite nonzero operands. The smaller magnitude over the larger
// gives t <= 1 and a base angle; the octant of (x, y) places it.
[[gnu::always_inline]] inline Extended ArcTangentUnpacked(Unpacked y, Unpacked x) {
    const bool steep = y.exponent != x.exponent ? y.exponent > x.exponent : y.significand > x.significand;
    const bool diagonal = y.exponent == x.exponent && y.significand == x.significand;
    if (!steep && !diagonal && !x.sign) [[likely]]
        return FirstOctant(y, x);
    // The other octants and the diagonals: a base angle in the first octant, placed.
    const Unpacked small = steep ? x : y;
    const Unpacked large = steep ? y : x;
    Wide base = kQuarterPiFixed;  // scaled by 2^128
    if (!diagonal) {
        const SignificandQuotient ratio = SignificandRatio(small.significand, large.significand);
        const std::int32_t e = small.exponent - large.exponent + ratio.shift;
        WideValue angle;
        if (e < kSmallRatioExponent) {
            angle = SmallArcTangent(ratio.magnitude.Value(), e);
        } else {
            const WordValue tableAngle = TableArcTangent(ratio.magnitude, e);
            angle = {tableAngle.exponent, tableAngle.magnitude.Value()};
        }
        base = ShiftRightJam(angle.magnitude, kFixed128Exponent - angle.exponent);
    }
    if (!steep && !x.sign) return NormalizeOneRoundPack(y.sign, kFixed128Exponent, base);  // y = x
    const Wide base126 = ShiftRightJam(base, 2);
    if (!steep) return PackFixed126(y.sign, kPiFixed126 - base126);
    const Wide halfPi = kPiFixed126 >> 1;
    return PackFixed126(y.sign, x.sign ? halfPi + base126 : halfPi - base126);
}

// Zeros and infinities: the angle of the direction they give, pi and its fractions
// rounded; an unsupported operand is invalid and NaNs propagate.
[[gnu::noinline]] inline Extended PartialArcTangentSpecial(Extended y, Extended x) {
    Extended result;
    if (SpecialOperands(y, x, &result)) return result;
    NoteDenormals(y, x);
    const bool sign = SignBit(y);
    const bool left = SignBit(x);
    if (IsZero(y)) return left ? PackFixed126(sign, kPiFixed126) : Zero(sign);
    if (IsInfinity(y)) {
        if (!IsInfinity(x)) return PackFixed126(sign, kPiFixed126 >> 1);
        return PackFixed126(sign, left ? kPiFixed126 - (kPiFixed126 >> 2) : kPiFixed126 >> 2);
    }
    if (IsZero(x)) return PackFixed126(sign, kPiFixed126 >> 1);
    if (IsInfinity(x)) return left ? PackFixed126(sign, kPiFixed126) : Zero(sign);
    return ArcTangentUnpacked(Unpack(y), Unpack(x));
}

[[gnu::always_inline]] inline Extended PartialArcTangent(Extended y, Extended x) {
    if (!BothNormal(y, x)) [[unlikely]]
        return PartialArcTangentSpecial(y, x);
    return ArcTangentUnpacked(Unpack(y), Unpack(x));
}

}  // namespace circle::soft
