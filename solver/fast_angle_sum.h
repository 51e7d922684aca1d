// AngleSum's loop through the chord kernels, on the software unit or the x87 unit: the
// same sum, bit for bit, from chords computed in double arithmetic wherever their stored
// values are certain, and on the unit's own exact path elsewhere.
#pragma once

#include <cfloat>
#include <cstdint>
#include <type_traits>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"
#include "solver/fast_chords/chord_batch.h"

namespace circle {

// Whether the host evaluates doubles as doubles, one rounding an operation, as the
// kernels' error bounds assume. Where it keeps them wider (x87 arithmetic on 32-bit x86),
// every chord takes the exact path.
inline constexpr bool kFastChordsApply = FLT_EVAL_METHOD == 0;

// What a sum did: its chords, and those that took the exact path.
struct FastSumCounts {
    std::int64_t chords = 0;
    std::int64_t exactChords = 0;
};

// The units whose exact path the kernels' error bounds cover (chord_lanes.h): both
// compute every operation but the arctangent as one IEEE rounding to 64 bits, and their
// arctangents are within 2^-61 of arctan.
template <class U>
inline constexpr bool kFastChordsOn = kFastChordsApply&& std::is_same_v<U, SoftUnit>;
#if CIRCLE_HAVE_X87
template <>
inline constexpr bool kFastChordsOn<X87Unit> = kFastChordsApply;
#endif

// The sum of chords 1..last (last >= 1), from 0, as AngleSum's loop leaves it on unit U,
// from 2x^2 with no fault pending: a Real6 held on the unit, and the unit's flags as the
// loop leaves them. The chosen kernel and the windows of its error bounds.
template <class U>
typename U::Value FastChordSum(typename U::Value twiceSquare, std::int32_t last);

// The same with a given kernel and windows, counting the chords: for tests and benchmarks.
template <class U>
typename U::Value FastChordSumWith(fast_chords::ChordKernel kernel, const fast_chords::ChordWindows& windows,
                                   typename U::Value twiceSquare, std::int32_t last, FastSumCounts* counts);

// The inputs the kernels share, from 2x^2 on the unit: false when it is outside the
// range the kernels take (a normal positive value from 2^-900 to 2^900).
bool ChordSetupOf(soft::Value twiceSquare, const fast_chords::ChordWindows& windows, fast_chords::ChordSetup* setup);

}  // namespace circle
