// The table of the software unit's arctangent, computed when the program is compiled:
// for c = k/256, k = 0..256, arctan c, 1 / (1 + c^2), and the coefficients of the series
// arctan(c + d) = arctan c + sum over n of b_n(c) * s^n with s = d / (1 + c^2).
#pragma once

#include <array>
#include <cstdint>

#include "runtime/soft/wide.h"

namespace circle::soft {

inline constexpr int kTableBits = 8;
inline constexpr int kTableSteps = 1 << kTableBits;
inline constexpr int kSeriesTerms = 9;        // b_2 .. b_9 tabulated, b_1 = 1
inline constexpr int kCoefficientScale = 61;  // b_n as signed 64-bit, scaled by 2^61

struct ArcTangentEntry {
    Wide arcTangent;                                          // arctan c, scaled by 2^128
    Wide weight;                                              // 1 / (1 + c^2), scaled by 2^127
    std::array<std::int64_t, kSeriesTerms - 1> coefficients;  // b_2 .. b_9
};

// An unsigned fraction of 192 bits (scaled by 2^192), enough for the table's sums.
struct Fraction192 {
    std::array<std::uint64_t, 3> words{};  // most significant first

    static constexpr Fraction192 Quotient(std::uint64_t numerator, std::uint64_t denominator) {
        Fraction192 f;
        Wide remainder = numerator % denominator;
        for (auto& word : f.words) {
            const Wide part = remainder << 64;
            word = static_cast<std::uint64_t>(part / denominator);
            remainder = part % denominator;
        }
        return f;
    }
    constexpr Fraction192 Times(std::uint64_t factor) const {
        Fraction192 f;
        Wide carry = 0;
        for (int i = 2; i >= 0; --i) {
            const Wide part = Wide{words[static_cast<std::size_t>(i)]} * factor + carry;
            f.words[static_cast<std::size_t>(i)] = Low(part);
            carry = part >> 64;
        }
        return f;
    }
    constexpr Fraction192 Over(std::uint64_t divisor) const {
        Fraction192 f;
        Wide remainder = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const Wide part = (remainder << 64) | words[i];
            f.words[i] = static_cast<std::uint64_t>(part / divisor);
            remainder = part % divisor;
        }
        return f;
    }
    constexpr Fraction192 Plus(const Fraction192& other) const {
        Fraction192 f;
        Wide carry = 0;
        for (int i = 2; i >= 0; --i) {
            const auto at = static_cast<std::size_t>(i);
            const Wide part = Wide{words[at]} + other.words[at] + carry;
            f.words[at] = Low(part);
            carry = part >> 64;
        }
        return f;
    }
    constexpr bool IsZero() const { return words[0] == 0 && words[1] == 0 && words[2] == 0; }
    // The top bits, rounded, as a value scaled by 2^scale (scale <= 128).
    constexpr Wide Scaled(int scale) const {
        const Wide top = Join(words[0], words[1]);
        const int drop = 128 - scale;
        const bool roundBit = drop == 0 ? (words[2] >> 63) != 0 : ((top >> (drop - 1)) & 1) != 0;
        return (top >> drop) + (roundBit ? 1 : 0);
    }
};

// Euler's series: arctan(p/q) = sum over n >= 0 of (2^2n (n!)^2 / (2n+1)!) p q / (p^2 + q^2)
// (p^2 / (p^2 + q^2))^n, here for p/q at most 1/256, so that a dozen terms reach 2^-192.
constexpr Fraction192 EulerArcTangent(std::uint64_t p, std::uint64_t q) {
    const std::uint64_t denominator = p * p + q * q;
    Fraction192 term = Fraction192::Quotient(p * q, denominator);
    Fraction192 sum = term;
    for (std::uint64_t n = 1; !term.IsZero(); ++n) {
        term = term.Over((2 * n + 1) * denominator).Times(2 * n * p * p);
        sum = sum.Plus(term);
    }
    return sum;
}

// arctan(k/256) = arctan((k-1)/256) + arctan(256 / (65536 + k (k-1))), the difference
// of neighbouring table points as one small arctangent.
constexpr std::array<Fraction192, kTableSteps + 1> TableArcTangents() {
    std::array<Fraction192, kTableSteps + 1> angles{};
    for (std::uint64_t k = 1; k <= kTableSteps; ++k)
        angles[k] =
            angles[k - 1].Plus(EulerArcTangent(kTableSteps, std::uint64_t{kTableSteps} * kTableSteps + k * (k - 1)));
    return angles;
}

// b_n = (-1)^(n+1) Im((c + i)^n) / n, from the exact powers of k + 256i.
constexpr std::array<std::int64_t, kSeriesTerms - 1> TableCoefficients(std::int64_t k) {
    std::array<std::int64_t, kSeriesTerms - 1> b{};
    SignedWide re = k;
    SignedWide im = kTableSteps;
    for (int n = 2; n <= kSeriesTerms; ++n) {
        const SignedWide nextRe = re * k - im * kTableSteps;
        im = re * kTableSteps + im * k;
        re = nextRe;
        const int shift = kTableBits * n - kCoefficientScale;
        // im * 2^61 / (n * 256^n), rounded to nearest.
        const SignedWide scaled = shift > 0 ? im / (SignedWide{1} << shift) : im * (SignedWide{1} << -shift);
        const SignedWide magnitude = (scaled < 0 ? -scaled : scaled);
        const auto value = static_cast<std::int64_t>((magnitude + n / 2) / n);
        const bool negative = (scaled < 0) != (n % 2 == 0);
        b[static_cast<std::size_t>(n - 2)] = negative ? -value : value;
    }
    return b;
}

constexpr std::array<ArcTangentEntry, kTableSteps + 1> MakeArcTangentTable() {
    std::array<ArcTangentEntry, kTableSteps + 1> table{};
    const std::array<Fraction192, kTableSteps + 1> angles = TableArcTangents();
    const std::uint64_t unitSquared = std::uint64_t{kTableSteps} * kTableSteps;
    for (std::uint64_t k = 0; k <= kTableSteps; ++k) {
        auto& entry = table[k];
        entry.arcTangent = angles[k].Scaled(128);
        entry.weight = Fraction192::Quotient(unitSquared, unitSquared + k * k).Scaled(127);
        if (k == 0) entry.weight = Wide{1} << 127;
        entry.coefficients = TableCoefficients(static_cast<std::int64_t>(k));
    }
    return table;
}

inline constexpr std::array<ArcTangentEntry, kTableSteps + 1> kArcTangentTable = MakeArcTangentTable();

// pi/4 scaled by 2^128, the last entry's arctangent.
inline constexpr Wide kQuarterPiFixed = Join(0xC90FDAA22168C234ULL, 0xC4C6628B80DC1CD1ULL);
static_assert(kArcTangentTable[kTableSteps].arcTangent - kQuarterPiFixed + 1 <= 2, "arctan 1 must be pi/4");

}  // namespace circle::soft
