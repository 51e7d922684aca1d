// The values of one chord on the exact path, the software unit's, for the kernels' tests.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/real6/real6.h"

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

// Chord i of an evaluation at 2x^2 on the unit: every value from a normal path without
// a fault.
template <class U = SoftUnit>
ExactChord ExactChordOf(soft::Value twiceSquare, std::int32_t i);

// The sum on the unit after angle: the step of AngleSum's loop.
double SumAfter(double sum, double angle);

// A double on the unit, exactly (a Real6 value, 0 or normal).
soft::Value ValueOfDouble(double v);

// A Real6 value on the unit as a double, and the signed difference of a double and an
// extended value in units of the double's last place.
double DoubleOfReal6Value(soft::Value v);
double UnitsApart(double computed, soft::Value exact);

}  // namespace circle::testing
