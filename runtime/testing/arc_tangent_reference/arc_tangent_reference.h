// The reference for the partial arctangent, from integer arithmetic: bounds on the angle
// of (x, y), the extended values from the one just below the exact angle to the one just
// above it, and the nearest one where it is clear. The fuzz check and the arctangent
// tests both judge by it.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/arithmetic/soft/wide.h"
#include "runtime/extended/extended.h"

namespace circle::fuzz {

// A position on the line of extended magnitudes (below): 79 bits, in the 128-bit
// integers of the compiler where it has them, else in a pair of 64-bit words.
using AngleOrdinal = soft::Wide;

struct AngleBounds {
    bool negative;
    // Positions on the line of extended magnitudes (the exponent field times 2^63 plus
    // the significand below its integer bit; a denormal's significand alone), lowest and
    // highest the correctly rounded angle may take.
    AngleOrdinal lowest;
    AngleOrdinal highest;
};

// For y and x finite and nonzero, normal or denormal.
AngleBounds AngleOf(Extended y, Extended x);

// The position of a finite extended value on that line, and the value at a position.
AngleOrdinal MagnitudeOrdinal(Extended v);
Extended FromMagnitudeOrdinal(AngleOrdinal ordinal, bool negative);

// The position of the extended value nearest the exact angle, when that lies farther
// than 2^-marginBits of a unit from halfway between two extended values; for y and x as
// AngleOf takes them.
std::optional<AngleOrdinal> NearestAngle(Extended y, Extended x, int marginBits);

}  // namespace circle::fuzz
