// The arithmetic unit that runs every operation in integer arithmetic: the results and
// exception flags of an x87 unit at 64-bit precision, rounding to nearest, on any
// processor.
#pragma once

#include <cstdint>

#include "runtime/extended.h"
#include "runtime/soft/add.h"
#include "runtime/soft/compare.h"
#include "runtime/soft/divide.h"
#include "runtime/soft/flags.h"
#include "runtime/soft/load.h"
#include "runtime/soft/multiply.h"
#include "runtime/soft/one_minus_square.h"
#include "runtime/soft/partial_arc_tangent.h"
#include "runtime/soft/positive_arc_tangent.h"
#include "runtime/soft/round_to_integer.h"
#include "runtime/soft/square_root.h"
#include "runtime/soft/subtract_integer.h"

namespace circle {

// The operations that expressions chain are always inlined: a call would add its
// argument moves and saved registers to every link of the chain.
struct SoftUnit {
    using Value = Extended;

    static Value FromBits(Extended bits) { return bits; }
    static Extended ToBits(Value v) { return v; }
    [[gnu::always_inline]] static Value FromSingle(std::uint32_t bits) { return soft::FromSingle(bits); }
    [[gnu::always_inline]] static Value FromInt32(std::int32_t v) { return soft::FromInt32(v); }

    [[gnu::always_inline]] static Value Add(Value a, Value b) { return soft::Add(a, b); }
    [[gnu::always_inline]] static Value Subtract(Value a, Value b) { return soft::Subtract(a, b); }
    [[gnu::always_inline]] static Value SubtractInteger(Value a, std::int32_t k) { return soft::SubtractInteger(a, k); }
    [[gnu::always_inline]] static Value Multiply(Value a, Value b) { return soft::Multiply(a, b); }
    [[gnu::always_inline]] static Value Divide(Value a, Value b) { return soft::Divide(a, b); }
    [[gnu::always_inline]] static Value OneMinusSquare(Value a) { return soft::OneMinusSquare(a); }
    static Value Negate(Value x) { return WithSign(x, !SignBit(x)); }
    static Value Abs(Value x) { return Magnitude(x); }
    [[gnu::always_inline]] static Value SquareRoot(Value x) { return soft::SquareRoot(x); }
    [[gnu::always_inline]] static Value PartialArcTangent(Value y, Value x) { return soft::PartialArcTangent(y, x); }
    [[gnu::always_inline]] static Value PositiveArcTangent(Value a) { return soft::PositiveArcTangent(a); }
    static Value RoundToInteger(Value x) { return soft::RoundToInteger(x); }
    static std::int64_t ToInt64(Value x) { return soft::ToInt64(x); }
    [[gnu::always_inline]] static Ordering Compare(Value a, Value b) { return soft::Compare(a, b); }

    static std::uint8_t Flags(Value) { return soft::raisedFlags; }
    static void ClearFlags() { soft::raisedFlags = 0; }
};

}  // namespace circle
