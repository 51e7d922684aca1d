// The chords that windows of 0 get wrong: a stored value whose double lies within the
// error of its step from a Real6 rounding boundary, on the other side of it from the
// unit's value. Every one of the whole range of n is in the table boundary_chords.inc, per
// unit and family of kernels, and the every-push tests hold each kernel to the rows of
// its family.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/real6/real6.h"
#include "solver/fast_chords/tests/chord_families.h"

namespace circle::testing {

// The units whose values the kernels are held to.
enum class ChordUnit { kSoftware, kX87 };

// The stored values of a chord, in the order they are made: the cosine, the arctangent
// and, for a negative cosine, the arctangent plus pi.
enum class ChordStep { kCosine, kAngle, kAnglePlusPi };

struct BoundaryChord {
    ChordUnit unit;
    ChordFamily family;
    std::int16_t n;
    Real6 x;
    std::int32_t chord;
    ChordStep step;       // the first stored value that the double rounds wrong
    double distance;      // the unit's value's from the boundary, in units of the double's last place
    std::int64_t offset;  // the double's, in whole units: windows below it get the chord wrong
};

#include "solver/fast_chords/tests/boundary_chords.inc"

// The error bound of each step's double against the unit's value, in units of its last
// place (chord_lanes.h): the cosine's quotient, the arctangent from the stored cosine, and
// pi minus the stored arctangent.
constexpr double StepBound(ChordStep step) {
    constexpr double kBounds[] = {4.02, 8.34, 1.51};
    return kBounds[static_cast<int>(step)];
}

// A row as the table writes it.
std::string RowText(const BoundaryChord& row);

// How far a value's dropped bits lie from one half, in units of a double's last place:
// the unit's 64-bit value, and a double.
double BoundaryDistance(soft::Value exact);
std::int64_t BoundaryOffset(double computed);

template <class U>
constexpr ChordUnit UnitOf() {
    return std::is_same_v<U, SoftUnit> ? ChordUnit::kSoftware : ChordUnit::kX87;
}

// Every chord that windows of 0 get wrong in the family's lanes, over every pass the
// search evaluates for n = first..last on the unit U (SoftUnit, or X87Unit where the host
// has one), in the table's order. Only chords that the windows leave to the exact path can
// be among them: a chord they keep has the unit's values (as the whole-range chord tests
// show), and its doubles, and so its values, are the same at every window that keeps it.
template <class U>
std::vector<BoundaryChord> BoundaryChordsOf(ChordFamily family, int first, int last);

}  // namespace circle::testing
