// A batch of chords computed in double arithmetic: the values their Real6 variables take,
// and which chords must be taken on the exact path instead.
#pragma once

#include <cstdint>

namespace circle::fast_chords {

// Chords a batch holds: a fixed array on the caller's stack, a multiple of every kernel's
// lanes.
inline constexpr int kChordBatch = 64;

// How close, in units of the last place of a double, a computed value may come to a Real6
// rounding boundary before its chord is taken on the exact path. Each is the whole part
// of its value's error bound (chord_lanes.h): a value decided lies at least window + 1
// units from the boundary, beyond the error. Tests set them lower to see the kernels fail.
struct ChordWindows {
    std::int64_t cosine;
    std::int64_t angle;
    std::int64_t anglePlusPi;
};

// The inputs every chord of one evaluation shares: 2x^2 on the unit, exactly, as the sum
// of two doubles.
struct ChordSetup {
    double twiceSquareHigh;
    double twiceSquareLow;
    ChordWindows windows;
};

// Chord first + k in lane k: the stored cosine and the angle as the sum takes it (pi added
// where the cosine is negative), both Real6 values held exactly in a double, and whether
// the chord is to be taken on the exact path (all ones) or not (0). The cosine of such a
// chord is not to be used, and its angle is 0, so that the sum's one test of an angle
// finds it.
// The doubles that were rounded to them are kept too, for the tests that measure their
// errors: the quotient, the arctangent's size theta and pi - theta6 (for a negative
// cosine).
struct ChordBatch {
    alignas(64) double cosine[kChordBatch];
    alignas(64) double angle[kChordBatch];
    alignas(64) std::int64_t exact[kChordBatch];
    alignas(64) double quotient[kChordBatch];
    alignas(64) double theta[kChordBatch];
    alignas(64) double turned[kChordBatch];
};

// Fills all kChordBatch lanes for the chords first .. first + kChordBatch - 1, first >= 1
// and first + kChordBatch - 1 at most 32767 + kChordBatch.
using ChordKernel = void (*)(const ChordSetup& setup, std::int32_t first, ChordBatch& batch);

}  // namespace circle::fast_chords
