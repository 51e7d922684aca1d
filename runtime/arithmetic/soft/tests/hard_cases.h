// Significands on which the software unit's division and square root estimates are
// hardest to round: exact results, results a hair either side of a half, all-ones
// significands, divisors just above a power of two. Computed, for the tests to take the
// results from references.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "runtime/arithmetic/soft/wide.h"
#include "runtime/extended/extended.h"

namespace circle::testing {

using HardWide = soft::Wide;
using HardSignedWide = soft::SignedWide;

inline constexpr std::uint64_t kTopBit = 0x8000000000000000ULL;
inline constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
inline constexpr std::uint64_t kThreeQuarters = 0xC000000000000000ULL;

// x^-1 modulo m, for x and m without a common factor.
inline std::uint64_t InverseModulo(std::uint64_t x, std::uint64_t m) {
    HardSignedWide r0 = m, r1 = x % m, t0 = 0, t1 = 1;
    while (r1 != 0) {
        const HardSignedWide q = r0 / r1;
        const HardSignedWide r2 = r0 - q * r1, t2 = t0 - q * t1;
        r0 = r1, r1 = r2, t0 = t1, t1 = t2;
    }
    return static_cast<std::uint64_t>(t0 < 0 ? t0 + m : t0);
}

// Dividends a for the odd divisor d whose scaled dividend a * 2^(63 or 64) leaves the
// remainder (d - 1) / 2 or (d + 1) / 2: quotients within 1 / (2d) of a half, below and
// above, for a < d and for a >= d.
inline void AddNearHalfQuotients(std::uint64_t d, std::vector<std::pair<std::uint64_t, std::uint64_t>>& pairs) {
    for (const std::uint64_t remainder : {(d - 1) / 2, (d + 1) / 2}) {
        // a * 2^64 = a * (2^64 - d) and a * 2^63 modulo d.
        const auto below = static_cast<std::uint64_t>(HardWide{remainder} * InverseModulo(0 - d, d) % d);
        if (below >= kTopBit) pairs.push_back({below, d});
        const auto atLeast = static_cast<std::uint64_t>(HardWide{remainder} * InverseModulo(kTopBit, d) % d);
        if (atLeast <= kAllOnes - d) pairs.push_back({atLeast + d, d});
    }
}

// (dividend, divisor) significand pairs, each with its top bit set.
inline std::vector<std::pair<std::uint64_t, std::uint64_t>> HardDivisions() {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
    std::mt19937_64 random(20240607);
    for (int i = 0; i < 200; ++i) {
        // Exact quotients: products of 32-bit significands, aligned to bit 63.
        const std::uint64_t q = (random() >> 32) | 0x80000000ULL;
        const std::uint64_t d = (random() >> 32) | 0x80000000ULL;
        std::uint64_t a = q * d;
        a <<= std::countl_zero(a);
        pairs.push_back({a, d << 32});
        pairs.push_back({q << 32, d << 32});
        AddNearHalfQuotients(random() | kTopBit | 1, pairs);
        // Divisors just above 2^63: the estimate's low word matters most there.
        pairs.push_back({random() | kTopBit, kTopBit + (random() >> (1 + i % 63))});
        // Divisors just below 2^64 and dividends next to the divisor.
        const std::uint64_t near = kAllOnes - (random() >> (1 + i % 63));
        pairs.push_back({random() | kTopBit, near});
        pairs.push_back({near - 1, near});
        pairs.push_back({near, near - 1});
    }
    for (const std::uint64_t d : {kTopBit, kTopBit + 1, kTopBit + 3, kAllOnes, kAllOnes - 1, kThreeQuarters})
        for (const std::uint64_t a : {kTopBit, kTopBit + 1, kAllOnes, kAllOnes - 1, d, d - 1, d + 1})
            if (a >= kTopBit) pairs.push_back({a, d});
    return pairs;
}

struct RootCase {
    std::uint64_t significand;
    int odd;  // the unbiased exponent's parity: the radicand is significand * 2^(63 + odd)
};

// The odd x with x^2 = c modulo 2^bits, for c = 1 modulo 8 and bits up to 66: the root
// modulo 8, lifted a bit at a time (adding 2^(i - 1) to x adds 2^i to x^2 modulo
// 2^(i + 1)), and the three others.
inline std::vector<HardWide> OddSquareRoots(HardWide c, int bits) {
    HardWide x = 1;
    for (int i = 3; i < bits; ++i)
        if ((((x * x - c) >> i) & 1) != 0) x += HardWide{1} << (i - 1);
    const HardWide mask = (HardWide{1} << bits) - 1;
    const HardWide half = HardWide{1} << (bits - 1);
    return {x & mask, (0 - x) & mask, (x + half) & mask, (half - x) & mask};
}

// Radicands n = r^2 + r + k, k even and small: the rounding point between r and r + 1 is
// r^2 + r + 1/4, so these are the closest to it that radicands come, on either side. n is
// a multiple of 2^(63 + odd) when (2r + 1)^2 = 4n + 1 - 4k is 1 - 4k modulo 2^(65 + odd).
inline void AddRoundingEdgeRoots(std::int64_t k, std::vector<RootCase>& cases) {
    for (const int odd : {0, 1}) {
        for (const HardWide x : OddSquareRoots(HardWide{1} - 4 * static_cast<HardWide>(k), 65 + odd)) {
            const HardWide r = (x - 1) / 2;
            if (r < kTopBit || r > kAllOnes - 1) continue;
            const HardWide n = r * r + r + static_cast<HardWide>(k);
            const HardWide significand = n >> (63 + odd);
            if (significand >= kTopBit && significand <= kAllOnes)
                cases.push_back({static_cast<std::uint64_t>(significand), odd});
        }
    }
}

// Radicands whose roots are exact, a hair either side of a half, or at all-ones.
inline std::vector<RootCase> HardRoots() {
    std::vector<RootCase> cases;
    std::mt19937_64 random(20240608);
    for (int i = 0; i < 200; ++i) {
        // Exact: squares of 32-bit roots, aligned to bit 63 by an even shift.
        const std::uint64_t r = (random() >> 32) | 0x80000000ULL;
        const std::uint64_t square = r * r;
        const int shift = std::countl_zero(square);
        cases.push_back({square << shift, shift % 2 == 0 ? 1 : 0});
    }
    for (std::uint64_t j = 0; j < 64; ++j) {
        // The root r = 2^63 + j of (2^63 + 2j + 1) * 2^63 = r^2 + r - j(j + 1) is just
        // below a half; 2^64 - 1 - j of (2^64 - 2j - 1) * 2^64 likewise.
        cases.push_back({kTopBit + 2 * j + 1, 0});
        cases.push_back({kAllOnes - 2 * j, 1});
    }
    for (std::uint64_t m = 1; m < 400; ++m) {
        // r = 2^63 + j with j(j + 1) next to m * 2^63: n - r^2 - r = m * 2^63 - j(j + 1), a
        // few units either side of the rounding point.
        auto j = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(m) * 0x1p63));
        for (std::uint64_t k = j - 2; k <= j + 2; ++k) cases.push_back({kTopBit + 2 * k + 1 + m, 0});
    }
    for (std::int64_t k = -8; k <= 8; k += 2) AddRoundingEdgeRoots(k, cases);
    for (const std::uint64_t s : {kTopBit, kTopBit + 1, kAllOnes, kAllOnes - 1, kThreeQuarters})
        for (const int odd : {0, 1}) cases.push_back({s, odd});
    return cases;
}

// Significands m whose square is hardest to round at 64 bits, and to subtract from 1:
// exact squares, ties (m = 2^31 k for an odd k, when m^2 < 2^127), their neighbours, the
// ends of the binade, and m next to 2^63.5, where m^2 crosses 2^127 and a square of
// 1/2 or more lands next to 1/2.
inline std::vector<std::uint64_t> HardSquares() {
    constexpr std::uint64_t kRootOfTwoTop = 0xB504F333F9DE6484ULL;  // floor(2^63.5)
    std::vector<std::uint64_t> squares = {kTopBit, kTopBit + 1, kAllOnes, kAllOnes - 1};
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 300; ++i) {
        // An odd k from 2^32 up to 2^32.5.
        const std::uint64_t k = (0x100000000ULL + random() % 0x6A09E667ULL) | 1;
        for (const std::uint64_t m : {k << 31, (k << 31) - 1, (k << 31) + 1}) squares.push_back(m);
        squares.push_back(((random() >> 32) | 0x80000000ULL) << 32);  // exact: 32 bits
        squares.push_back(kRootOfTwoTop - 64 + static_cast<std::uint64_t>(i % 128));
        squares.push_back(random() | kTopBit);
    }
    return squares;
}

// An integer next to the integer part of a (a normal value from 1 up to 2^31), with a's
// sign, offset units away: a - k then cancels down to a's fraction and a few units.
inline std::int32_t IntegerNear(Extended a, int offset) {
    const int unbiased = ExponentField(a) - kExtendedExponentBias;
    const auto whole = static_cast<std::int64_t>(a.significand >> (63 - unbiased));
    return static_cast<std::int32_t>((SignBit(a) ? -whole : whole) + offset);
}

}  // namespace circle::testing
