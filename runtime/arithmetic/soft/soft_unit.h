// The arithmetic unit that runs every operation on integers (the square root starts
// from the correctly rounded root of a host double, then settles it on integers), on
// any processor, as an x87 unit at 64-bit precision rounding to nearest does. Add,
// subtract, multiply, divide, square root, compare, the loads and the roundings give its
// results and exception flags bit for bit (held against exact references); the partial
// arctangent lies within 2^-14 of a unit of the exact angle before it is rounded, and
// within one unit of the x87's fpatan. The program's bytes are the same on both units
// for every n.
#pragma once

#include <cstdint>

#include "runtime/arithmetic/soft/add.h"
#include "runtime/arithmetic/soft/compare.h"
#include "runtime/arithmetic/soft/divide.h"
#include "runtime/arithmetic/soft/flags.h"
#include "runtime/arithmetic/soft/load.h"
#include "runtime/arithmetic/soft/multiply.h"
#include "runtime/arithmetic/soft/one_minus_square.h"
#include "runtime/arithmetic/soft/partial_arc_tangent.h"
#include "runtime/arithmetic/soft/positive_arc_tangent.h"
#include "runtime/arithmetic/soft/round_to_integer.h"
#include "runtime/arithmetic/soft/square_root.h"
#include "runtime/arithmetic/soft/subtract_integer.h"
#include "runtime/extended/arithmetic_unit.h"
#include "runtime/extended/extended.h"

namespace circle {

// The operations that expressions chain are always inlined: a call would add its
// argument moves and saved registers to every link of the chain.
struct SoftUnit {
    using Value = soft::Value;
    static constexpr bool kSpecialOperandsOutOfLine = true;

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
    // The fields of a value, and a value with new ones and the sign of x: rounding to a
    // Real6 works on them in place, without building the bits. Fields 0 give +0; any
    // other exponent field it leaves is in the Real6 range, which is normal, and its
    // significand keeps the integer bit of x, so x's class stays.
    static constexpr bool kFieldsApart = true;
    static std::int32_t ExponentFieldOf(Value x) { return x.exponent; }
    static std::uint64_t SignificandOf(Value x) { return x.significand; }
    [[gnu::always_inline]] static Value WithFields(Value x, std::int32_t exponentField, std::uint64_t significand) {
        if (exponentField == 0) return {0, 0, false, false};
        return {significand, exponentField, x.sign, x.normal};
    }
    static std::int64_t ToInt64(Value x) { return soft::ToInt64(x); }
    [[gnu::always_inline]] static Ordering Compare(Value a, Value b) { return soft::Compare(a, b); }

    static std::uint8_t Flags(Value) { return soft::raisedFlags; }
    static void ClearFlags() { soft::raisedFlags = 0; }
    // The flags are memory that every operation writes, so an expression computed again
    // after a clear raises its flags again whatever the compiler keeps of its value.
    static void ClearFlags(Value&, Value&) { ClearFlags(); }
    // Raises inexact, as an operation whose result was rounded does.
    static void RaiseInexact() { soft::Raise(kFlagInexact); }
};

static_assert(FieldsApartUnit<SoftUnit>);

}  // namespace circle
