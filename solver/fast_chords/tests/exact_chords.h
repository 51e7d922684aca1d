// The values of one chord on a unit's exact path, the software unit's or the x87 unit's,
// for the kernels' tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/real6/real6.h"
#include "solver/fast_angle_sum.h"

namespace circle::testing {

// Each value as the unit's bits.
struct ExactChord {
    soft::Value quotient;  // the cosine before it is stored
    double cosine;         // stored
    soft::Value theta;     // |arctangent| before it is stored
    double arcTangent;     // stored
    soft::Value turned;    // pi + the stored arctangent, for a negative cosine
    double angle;          // stored, as the sum takes it
};

// The trial radii the search for n evaluates, on the unit (SoftUnit, or X87Unit where
// the host has one).
template <class U = SoftUnit>
std::vector<Real6> EvaluatedRadii(int n);

// 2x^2 as AngleSum forms it (the same bits on either unit).
soft::Value TwiceSquareOf(Real6 x);

// Chord i of an evaluation at 2x^2 on unit U (2x^2 the same on both): every value from a
// normal path without a fault.
template <class U>
ExactChord ExactChordOn(soft::Value twiceSquare, std::int32_t i);
template <class U = SoftUnit>
ExactChord ExactChordOf(soft::Value twiceSquare, std::int32_t i) {
    return ExactChordOn<U>(twiceSquare, i);
}

// The sum on unit U after angle: the step of AngleSum's loop.
template <class U>
double SumAfterOn(double sum, double angle);
inline double SumAfter(double sum, double angle) { return SumAfterOn<SoftUnit>(sum, angle); }

// A unit's exact path, and the kernels' sum on that unit, on the software unit's values
// (2x^2 and every sum are the same bits on both units).
struct ExactPath {
    const char* unit;
    ExactChord (*chord)(soft::Value twiceSquare, std::int32_t i);
    double (*sumAfter)(double sum, double angle);
    soft::Value (*fastSum)(fast_chords::ChordKernel kernel, const fast_chords::ChordWindows& windows,
                           soft::Value twiceSquare, std::int32_t last, FastSumCounts* counts);
    void (*prepare)();  // puts the unit in the state a run starts it in
};

// The software unit's, then the x87 unit's where the host has one.
std::span<const ExactPath> ExactPaths();

// A double on the unit, exactly (a Real6 value, 0 or normal).
soft::Value ValueOfDouble(double v);

// A Real6 value on the unit as a double, and the signed difference of a double and an
// extended value in units of the double's last place.
double DoubleOfReal6Value(soft::Value v);
double UnitsApart(double computed, soft::Value exact);

}  // namespace circle::testing
