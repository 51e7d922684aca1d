// One chord a lane, in double arithmetic: the stored cosine and angle of AngleSum's loop
// body where they are certain, and the chords to take on the exact path where they are not.
// The lanes type L gives the vector (or scalar) types and the few operations that differ
// between them (scalar_lanes.h, vector_lanes.h). Steps 1, 2 and 5 below are functions of
// their own, for the tests that hold each step to its bound on operands of its own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "solver/fast_chords/chord_batch.h"
#include "solver/fast_chords/double_arc_tangent.h"
#include "solver/fast_chords/interleaved_lanes.h"
#include "solver/fast_chords/lane_constants.h"

namespace circle::fast_chords {

// A Real6 rounding boundary, in units of a double's last place u: a double v whose
// dropped bits lie more than `window` units from one half lies at least window + 1 units
// from it (its offset is a whole number of units), and rounds to the same Real6 as every
// value less than window + 1 units from it, the boundary between two Real6 values being
// the only place where the rounding changes. (A value near the bottom of its binade may
// lie in the binade below, whose boundary nearest it is 2^11 units away, and one near the
// top in the binade above, whose nearest is 2^13 away: windows far below that keep the
// argument.) A relative error of K u (u = 2^-53) in v is at most K (1 + K u) units of v's
// last place, so the window is the whole part of K: window + 1 exceeds the error.
// The offset, from -2^12 to 2^12 - 1, is within the window where offset + window, taken
// modulo 2^13, is at most 2 window: one comparison. (Below -window it wraps to at least
// 2^12 + window, above 2 window for every window below 2^12.)
template <class L>
[[gnu::always_inline]] inline typename L::I NearBoundary(typename L::I bits, std::int64_t window) {
    const typename L::I shifted = ((bits & kDroppedMask) - (kDroppedHalf - window)) & kDroppedMask;
    return L::LessSmall(shifted, L::SplatInteger(2 * window + 1));
}

// The Real6 a double rounds to, half away from zero, as bits: the carry of the rounding
// runs into the exponent as it does for the Real6 itself. Exact for doubles in the Real6
// range.
template <class L>
[[gnu::always_inline]] inline typename L::I RoundedToReal6(typename L::I bits) {
    return (bits + kDroppedHalf) & ~kDroppedMask;
}

// Bounds of the cosines taken here: from 2^-10 (the error of the numerator below is
// relative only there) up to 1 - 2^-32 in size, where 1 - c^2 is from 2^-32 on and so the
// square root, the quotient and the angle are far from 0 and pi. Beyond them too: a cosine
// of 0, whose tangent divides by zero; one of -1, whose angle is -0 and takes no pi; and
// those above 1 in size, with no root.
inline constexpr double kSmallestCosine = 0x1p-10;
inline constexpr double kLargestCosine = 1 - 0x1p-32;
// 1.5 * 2^52 units of 2^-64: adding it rounds a small double to a multiple of 2^-64,
// to nearest with ties to even, as the unit rounds a square in [1/2, 1).
inline constexpr double kSquareRounder = 0x1.8p-12;

// Step 1 below: the cosine before it is stored, of chords at `chord`.
template <class L>
[[gnu::always_inline]] inline typename L::D CosineQuotient(const ChordSetup& setup, typename L::D chord) {
    return ((setup.twiceSquareHigh - chord * chord) + setup.twiceSquareLow) / setup.twiceSquareHigh;
}

// Step 2: 1 - c^2 of a stored cosine, as the unit gives it.
template <class L>
[[gnu::always_inline]] inline typename L::D OneMinusSquare(typename L::D cosine) {
    const typename L::D square = cosine * cosine;
    const typename L::D squareRest = L::SquareError(cosine, square);
    const typename L::D roundedRest = (squareRest + kSquareRounder) - kSquareRounder;
    return (1.0 - square) - roundedRest;
}

// Step 5: pi - theta6, the angle of a negative cosine whose arctangent's size is theta6.
template <class L>
[[gnu::always_inline]] inline typename L::D PiMinus(typename L::D theta) {
    return (kPiHigh - theta) + kPiLow;
}

// The chords first + lane, at lanes, of one group of L::kCount lanes. On both units,
// the software unit and the x87 unit, every operation but the arctangent is an IEEE
// operation on 64-bit significands, the same bits; the software unit's arctangent is
// within 2^-61 of arctan relative to it. The x87 unit's path rests on one premise: its
// partial arctangent (fpatan) is within one unit of the extended format's last place, a
// relative 2^-63, as processor makers document it; its reduction above 1 (pi/2 minus
// that, rounded: pi/2 within 2^-64 of its own, the difference at least pi/4) then stays
// within 5 * 2^-64. So the x87 unit's arctangent is within the
// same 2^-61, and every bound below holds for the exact path of either unit (the
// whole-range chord test holds every chord of n = 1..19999 to both). Each step says how
// far its double is from the unit's value, u = 2^-53 the unit roundoff,
// T = 2x^2 = Th + Tl exactly:
// 1. cosine = (T - i^2) / T. The numerator (Th - i^2) + Tl has two roundings; with
//    |cosine| >= 2^-10 the first is relative to the numerator within 2^-43 too, so
//    together within 2.01u; Th is within u of T, and the division rounds, u. The unit
//    rounds T - i^2 and the quotient, 2^-63 in all: K = 4.02, the cosine window 4. Past
//    it the stored cosine c is exact.
// 2. 1 - c^2 as the unit gives it: c^2 rounded to 64 bits first (which for c near 1 moves
//    1 - c^2 by up to 2^-65, a relative 2^-38 of it), then 1 minus that. c^2 = p + e
//    exactly (e from a fused multiply-add, or by splitting c), e rounded to the unit's
//    2^-64 grid (c^2 >= 1/2: exactly the unit's rounding, ties to even; below, the grid
//    is finer, but then 1 - c^2 >= 1/2 and the difference is within 2^-64 of it), then
//    (1 - p) - e: 1 - p exact for p >= 1/2, so one rounding, u; below, two: within 2u.
// 3. The sine, the root of that: half the 2u, and its own rounding, u; the unit's root
//    is rounded, 2^-64: the sine within 2.01u of the unit's.
// 4. The angle theta = arctan(sine / |c|), through PairAngle: the quotient the unit
//    takes, rounded (2^-64), and its arctangent (2^-61) are within 0.01u of arctan of
//    the exact quotient; the sine's 2.01u moves theta by at most that (the intrinsic
//    part); PairAngle adds at most 6.32u: K = 8.34, the angle window 8. Past it the
//    stored arctangent is exact: theta rounded, with the sign of c.
// 5. For a negative c the angle is pi + arctangent = pi - theta6, exact in 64 bits for
//    theta6 from 2^-23 on and otherwise rounded (2^-64), here (pi_h - theta6) + pi_l:
//    two roundings of half a unit of the larger binade, at most 1.5 units of the sum's
//    last place: K = 1.51, the window 1. (Sharper: pi_h - theta6 is exact for theta6 from
//    2^-12 on, and pi_l is 0.28 of a unit in [2, 4), 0.56 in [1, 2), so the error stays
//    below 0.78 units, and the double lies on the grid the boundaries lie on: no chord comes
//    out wrong even with this window at 0, and no test can show it failing.)
template <class L>
[[gnu::always_inline]] inline void ChordGroup(const ChordSetup& setup, std::int32_t first, ChordBatch& batch, int at) {
    using D = typename L::D;
    using I = typename L::I;
    const D chord = L::Indices(static_cast<double>(first + at));
    const D quotient = CosineQuotient<L>(setup, chord);
    const I quotientBits = L::Bits(quotient);
    const D size = L::Value(quotientBits & ~kSignBit);
    // Compared as doubles (a NaN would be out of range too), and the sign below: the
    // processor compares doubles in every lane, 64-bit integers not everywhere.
    const I inRange = L::LessEqual(L::Splat(kSmallestCosine), size) & L::LessEqual(size, L::Splat(kLargestCosine));
    I exact = ~inRange | NearBoundary<L>(quotientBits, setup.windows.cosine);
    const D cosine = L::Value(RoundedToReal6<L>(quotientBits));

    // A chord already left to the exact path (a lane past the last chord among them) may
    // have no root: it takes that of 1.
    const D sine = L::Sqrt(L::Select(exact, L::Splat(1.0), OneMinusSquare<L>(cosine)));

    const D absCosine = L::Value(L::Bits(cosine) & ~kSignBit);
    const I thetaBits = L::Bits(PairAngle<L>(sine, absCosine));
    exact |= NearBoundary<L>(thetaBits, setup.windows.angle);
    const D theta = L::Value(RoundedToReal6<L>(thetaBits));

    // The sign bit of every cosine in range (no zero, no NaN there).
    const I negative = L::Less(cosine, L::Splat(0.0));
    const I turnedBits = L::Bits(PiMinus<L>(theta));
    exact |= negative & NearBoundary<L>(turnedBits, setup.windows.anglePlusPi);
    const D angle = L::Select(negative, L::Value(RoundedToReal6<L>(turnedBits)), theta);

    L::Store(batch.cosine + at, cosine);
    L::Store(batch.angle + at, L::Select(exact, L::Splat(0.0), angle));
    L::StoreInteger(batch.exact + at, exact);
    L::Store(batch.quotient + at, quotient);
    L::Store(batch.theta + at, L::Value(thetaBits));
    L::Store(batch.turned + at, L::Value(turnedBits));
}

// Groups of lanes computed side by side (interleaved_lanes.h): with eight, every kernel
// ran faster than with two or four (chord_benchmark, on AVX-512), the two divisions and
// the root of one group overlapping the other groups' chains. An unoptimised or an
// address-sanitised build gives the eight groups' temporaries stack slots of their own,
// over 64 KiB for one call, more than a small stack holds: there one group at a time
// (the same bits).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CIRCLE_CHORDS_SANITIZED 1
#endif
#endif
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__) && !defined(CIRCLE_CHORDS_SANITIZED)
inline constexpr int kInterleavedGroups = 8;
#else
inline constexpr int kInterleavedGroups = 1;
#endif

// Every group of the batch, G at a time (kInterleavedGroups unless a kernel found fewer
// faster).
template <class L, int G = kInterleavedGroups>
[[gnu::always_inline]] inline void ChordLanes(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    using M = std::conditional_t<G == 1, L, InterleavedLanes<L, G>>;
    static_assert(kChordBatch % M::kCount == 0);
    for (int at = 0; at < kChordBatch; at += M::kCount) ChordGroup<M>(setup, first, batch, at);
}

}  // namespace circle::fast_chords
