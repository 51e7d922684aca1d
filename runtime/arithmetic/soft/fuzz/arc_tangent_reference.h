// Bounds on the angle of (x, y), as the partial arctangent gives it, from integer
// arithmetic: the extended values from the one just below the exact angle to the one
// just above it.
#pragma once

#include <cstdint>

#include "runtime/extended/extended.h"

#if defined(__SIZEOF_INT128__)

namespace circle::fuzz {

struct AngleBounds {
    bool negative;
    // Positions on the line of extended magnitudes (the exponent field times 2^63 plus
    // the significand below its integer bit; a denormal's significand alone), lowest and
    // highest the correctly rounded angle may take.
    __extension__ unsigned __int128 lowest;
    __extension__ unsigned __int128 highest;
};

// For y and x finite and nonzero, normal or denormal.
AngleBounds AngleOf(Extended y, Extended x);

// The position of a finite extended value on that line.
__extension__ unsigned __int128 MagnitudeOrdinal(Extended v);

}  // namespace circle::fuzz

#endif
