// The arithmetic unit that runs every operation in integer arithmetic: the results and
// exception flags of an x87 unit at 64-bit precision, rounding to nearest, on any
// processor.
#pragma once

#include <cstdint>

#include "runtime/extended.h"
#include "runtime/real6.h"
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
    using Value = soft::Value;

    static constexpr Value FromBits(Extended bits) { return bits; }
    static constexpr Extended ToBits(Value v) { return v; }
    static constexpr ValueClass ClassOf(Value v) { return {v.normal, v.sign}; }
    [[gnu::always_inline]] static Value FromSingle(std::uint32_t bits) { return soft::FromSingle(bits); }
    [[gnu::always_inline]] static Value FromInt32(std::int32_t v) { return soft::FromInt32(v); }

    [[gnu::always_inline]] static Value Add(Value a, Value b) { return soft::Add(a, b); }
    [[gnu::always_inline]] static Value Subtract(Value a, Value b) { return soft::Subtract(a, b); }
    [[gnu::always_inline]] static Value SubtractInteger(Value a, std::int32_t k) { return soft::SubtractInteger(a, k); }
    [[gnu::always_inline]] static Value Multiply(Value a, Value b) { return soft::Multiply(a, b); }
    [[gnu::always_inline]] static Value Divide(Value a, Value b) { return soft::Divide(a, b); }
    [[gnu::always_inline]] static Value OneMinusSquare(Value a) { return soft::OneMinusSquare(a); }
    static Value Negate(Value x) { return {x.significand, x.exponent, !x.sign, x.normal}; }
    static Value Abs(Value x) { return {x.significand, x.exponent, false, x.normal}; }
    [[gnu::always_inline]] static Value SquareRoot(Value x) { return soft::SquareRoot(x); }
    [[gnu::always_inline]] static Value PartialArcTangent(Value y, Value x) { return soft::PartialArcTangent(y, x); }
    [[gnu::always_inline]] static Value PositiveArcTangent(Value a) { return soft::PositiveArcTangent(a); }
    static Value RoundToInteger(Value x) { return soft::RoundToInteger(x); }
    // x rounded to a Real6's precision, as RoundToReal6 gives it; fits is cleared (and
    // the value is zero) when x is too large for a Real6.
    [[gnu::always_inline]] static Value RoundedToReal6(Value x, bool& fits) {
        std::uint64_t significand = 0;
        switch (RoundReal6Fields(x.exponent, x.significand, &significand)) {
            case Real6Rounding::TooLarge:
                fits = false;
                return {0, 0, false, false};
            case Real6Rounding::Zero:
                return {0, 0, false, false};
            case Real6Rounding::Carried:
                return {significand, x.exponent + 1, x.sign, true};
            case Real6Rounding::Kept:
                break;
        }
        // In the Real6 range the exponent is normal, so the value is normal as before.
        return {significand, x.exponent, x.sign, x.normal};
    }
    static std::int64_t ToInt64(Value x) { return soft::ToInt64(x); }
    [[gnu::always_inline]] static Ordering Compare(Value a, Value b) { return soft::Compare(a, b); }

    static std::uint8_t Flags(Value) { return soft::raisedFlags; }
    static void ClearFlags() { soft::raisedFlags = 0; }
    // The flags are memory that every operation writes, so an expression computed again
    // after a clear raises its flags again whatever the compiler keeps of its value.
    static void ClearFlags(Value&, Value&) { ClearFlags(); }
};

}  // namespace circle
