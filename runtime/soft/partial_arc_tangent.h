// The partial arctangent of the software unit: arctan(y / x) of a pair, in the quadrant
// of (x, y), as the unit's fpatan gives it.
#pragma once

#include <cstdint>

#include "runtime/soft/arc_tangent_table.h"
#include "runtime/soft/operands.h"
#include "runtime/soft/round_pack.h"
#include "runtime/soft/wide.h"

namespace circle::soft {

// A positive value magnitude * 2^(exponent - 16383 - 127), magnitude with bit 127 set.
struct WideValue {
    std::int32_t exponent;
    Wide magnitude;
};

// y / x of significands as values, scaled by 2^126, truncated: exact and without
// division when x is a power of two; otherwise a 64-bit quotient and, for the low word,
// the remainder over x. When y is a power of two (the pair (1, a) of an arctangent above
// 1) the high word is 2^125 / x, a reciprocal, and the low word is the remainder times
// it, good to two units of 2^-128.
inline Wide SignificandRatio(std::uint64_t y, std::uint64_t x) {
    if (x == kExtendedIntegerBit) return Wide{y} << 63;
    const Wide first = Join(y >> 2, y << 62);
    const auto high = static_cast<std::uint64_t>(first / x);
    const std::uint64_t remainder = Low(first) - high * x;
    if (y == kExtendedIntegerBit) {
        const Wide low = Product(remainder, high) >> 61;
        return Join(high, High(low) != 0 ? ~std::uint64_t{0} : Low(low));
    }
    const auto low = static_cast<std::uint64_t>(Join(remainder, 0) / x);
    return Join(high, low);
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

// (x * y) >> 72 of a value scaled by 2^72 and one scaled by 2^61 (or 2^72): the
// steps of the series' polynomial.
[[gnu::always_inline]] inline std::int64_t Scaled72(std::int64_t x, std::int64_t y) {
    return static_cast<std::int64_t>((SignedWide{x} * y) >> 72);
}

// arctan t, scaled by 2^128, for t = m * 2^(e - 127) from 2^-9 up to 1: c = k/256 is the
// nearest table point, d = t - c, s = d / (1 + c^2), and arctan t = arctan c + s + s^2 g(s),
// g(s) = b_2 + b_3 s + ... + b_9 s^7 in pairs of terms (few multiplications in a row);
// |s| < 2^-9 leaves the terms from s^10 on below 2^-80. Signs are masks, not branches.
[[gnu::always_inline]] inline Wide TableArcTangentFixed(Wide m, std::int32_t e) {
    const Wide t = m >> -e;  // scaled by 2^127
    const auto k = static_cast<std::size_t>(((t >> 118) + 1) >> 1);
    const ArcTangentEntry& entry = kArcTangentTable[k];
    const auto d = static_cast<SignedWide>(t - (Wide{k} << 119));
    const SignedWide negative = d >> 127;  // all ones when t < c
    const auto magnitude = static_cast<Wide>((d ^ negative) - negative);
    const std::uint64_t dHigh = High(magnitude);
    const std::uint64_t dLow = Low(magnitude);
    const std::uint64_t wHigh = High(entry.weight);
    const std::uint64_t wLow = Low(entry.weight);
    // |s| scaled by 2^128, and s scaled by 2^72.
    const Wide s = (Product(dHigh, wHigh) << 2) + ((Product(dHigh, wLow) + Product(dLow, wHigh)) >> 62);
    const auto mask = static_cast<std::int64_t>(negative);
    const std::int64_t s72 = (static_cast<std::int64_t>(s >> 56) ^ mask) - mask;
    const std::int64_t s2 = Scaled72(s72, s72);
    const std::int64_t s4 = Scaled72(s2, s2);
    const auto& b = entry.coefficients;
    const std::int64_t low = b[0] + Scaled72(s72, b[1]) + Scaled72(s2, b[2] + Scaled72(s72, b[3]));
    const std::int64_t high = b[4] + Scaled72(s72, b[5]) + Scaled72(s2, b[6] + Scaled72(s72, b[7]));
    const std::int64_t g = low + Scaled72(s4, high);
    const auto sg = static_cast<std::int64_t>((SignedWide{s72} * g) >> 61);
    const SignedWide squareTerm = (SignedWide{s72} * sg) >> 16;
    const SignedWide linear = (static_cast<SignedWide>(s) ^ negative) - negative;
    return entry.arcTangent + static_cast<Wide>(linear + squareTerm);
}

// pi scaled by 2^126 is pi/4 scaled by 2^128.
inline constexpr Wide kPiFixed126 = kQuarterPiFixed;
inline constexpr std::int32_t kFixed126Exponent = kBias + 1;  // of a value scaled by 2^126
inline constexpr std::int32_t kFixed128Exponent = kBias - 1;  // of a value scaled by 2^128

inline Extended PackFixed126(bool sign, Wide value) { return NormalizeRoundPack(sign, kFixed126Exponent, value); }

// The angle of (x, y) for finite nonzero operands. The smaller magnitude over the larger
// gives t <= 1 and a base angle; the octant of (x, y) places it.
[[gnu::always_inline]] inline Extended ArcTangentUnpacked(Unpacked y, Unpacked x) {
    const bool steep = y.exponent != x.exponent ? y.exponent > x.exponent : y.significand > x.significand;
    const bool diagonal = y.exponent == x.exponent && y.significand == x.significand;
    const Unpacked small = steep ? x : y;
    const Unpacked large = steep ? y : x;
    Wide base = kQuarterPiFixed;  // scaled by 2^128, unless the ratio is small
    if (!diagonal) {
        const Wide ratio = SignificandRatio(small.significand, large.significand);
        const int shift = LeadingZeros(ratio);
        const std::int32_t e = small.exponent - large.exponent + 1 - shift;
        const Wide m = ratio << shift;
        if (e < kSmallRatioExponent) {
            const WideValue angle = SmallArcTangent(m, e);
            if (!steep && !x.sign) return NormalizeRoundPack(y.sign, angle.exponent, angle.magnitude);
            base = ShiftRightJam(angle.magnitude, kFixed128Exponent - angle.exponent);
        } else {
            base = TableArcTangentFixed(m, e);
        }
    }
    if (!steep && !x.sign) return NormalizeRoundPack(y.sign, kFixed128Exponent, base);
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
