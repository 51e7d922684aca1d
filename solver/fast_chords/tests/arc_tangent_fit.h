// The generator of the arctangent polynomial's coefficients (kArcTangentTerms in
// double_arc_tangent.h): R(w), w = z^2, of degree 11, that interpolates
// (arctan z - z) / z^3 at the 12 Chebyshev nodes (of the first kind) of
// 0 <= w <= 1.0001 tan^2(pi/8), in double-double arithmetic, its coefficients rounded to
// doubles. Near minimax: the error of an interpolant at Chebyshev nodes is within a small
// factor of the best one's.
#pragma once

#include <array>

#include "solver/fast_chords/double_arc_tangent.h"

namespace circle::testing {

std::array<double, fast_chords::kArcTangentTermCount> FittedArcTangentTerms();

}  // namespace circle::testing
