// The table of the software unit's arctangent, computed when the program is compiled
// (once, in arc_tangent_table.cpp):
// for c = k/512, k = 1..512, arctan c, w = 1 / (1 + c^2), and the coefficients of the
// series arctan(c + d) = arctan c + sum over n of a_n(c) d^n, a_1 = w.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "runtime/arithmetic/soft/wide.h"

namespace circle::soft {

inline constexpr int kTableBits = 9;
inline constexpr int kTableSteps = 1 << kTableBits;
inline constexpr int kSeriesTerms = 7;  // a_1 = w .. a_7; the terms from d^8 on are dropped

// The table serves t from 2^-9 up to 1 binade by binade: binade b = 1..9 holds t from
// 2^(b - 10) up to 2^(b - 9), nearest to the points k = 2^(b - 1) .. 2^b, and has entries
// of its own for them (the points 2^b, shared by two binades, have one in each), with
// c <= 2^(b - 9). The sum for arctan t is kept at a scale of 2^(137 - b), so that its top
// bit lands at bit 126 or 127 for every t of the binade; the polynomial
// g(d) = a_2 + a_3 d + ... + a_7 d^5 is kept at 2^q, q = 71 - b, where
// |g| < c + 2^-10 < 2^(b - 8) leaves it about 62 significant bits for every c. A product
// with d (scaled by 2^73, see partial_arc_tangent.h) taken as its high word gains nine
// bits of scale, so a_n is held at 2^(q - 9 (n - 2)).
inline constexpr int kBinades = kTableBits;
constexpr int SumScale(int binade) { return 137 - binade; }
constexpr int GScale(int binade) { return 71 - binade; }
// Binade b's entries follow those of the binades below it: k at k + b - 1.
constexpr std::size_t EntryIndex(std::uint64_t k, int binade) {
    return static_cast<std::size_t>(k + static_cast<std::uint64_t>(binade) - 1);
}
inline constexpr std::size_t kTableEntries = EntryIndex(kTableSteps, kBinades) + 1;
inline constexpr int kStepScale = 9;
inline constexpr int kAngleLowDropped = 32;  // arctan c is kept to 96 bits

struct alignas(64) ArcTangentEntry {
    std::uint64_t angleHigh;      // arctan c scaled by 2^(137 - b), less the offset
    std::uint32_t angleLow;       // of the short product (below): its high word and next 32 bits
    std::uint32_t weightLow;      // the 32 bits of w after those of weight
    std::int64_t weight;          // w scaled by 2^(64 - b), below 2^63: w d at the sum's scale
    std::int64_t a2, a3, a4, a5;  // scaled by 2^q, 2^(q - 9), 2^(q - 18), 2^(q - 27)
    std::int32_t a6, a7;          // scaled by 2^(q - 36), 2^(q - 45): short enough for 32 bits
};
static_assert(sizeof(ArcTangentEntry) == 64, "one cache line an entry");
// pi/4 scaled by 2^128, the last entry's arctangent.
inline constexpr Wide kQuarterPiFixed = Join(0xC90FDAA22168C234ULL, 0xC4C6628B80DC1CD1ULL);

// Entry 0 stays unused: the table serves ratios from 2^-9 on, whose nearest point is at
// least 1/512.
extern const std::array<ArcTangentEntry, kTableEntries> kArcTangentTable;

}  // namespace circle::soft
