// The contract every arithmetic unit fulfils.
#pragma once

#include <concepts>
#include <cstdint>

#include "runtime/extended/extended.h"

namespace circle {

// An arithmetic unit is a class of static members on its working form of an extended
// value. Every operation rounds to a 64-bit significand, to nearest with ties to even,
// with gradual underflow, and ORs the IEEE exceptions it meets into the unit's sticky
// flags; Negate and Abs change the sign bit alone and raise nothing.
template <class Unit>
concept ArithmeticUnit = requires(typename Unit::Value a, typename Unit::Value b, Extended bits, std::uint32_t single,
                                  std::int32_t k) {
    // Whether ArcTangent takes the special operands out of line, bits in and out: for a
    // unit whose values are several fields, so that they stay in registers on the normal
    // path. A floating-point value takes them inline: a call would clobber its registers.
    { Unit::kSpecialOperandsOutOfLine } -> std::convertible_to<bool>;
    { Unit::FromBits(bits) } -> std::same_as<typename Unit::Value>;
    { Unit::ToBits(a) } -> std::same_as<Extended>;
    { Unit::ClassOf(a) } -> std::same_as<ValueClass>;                    // IsNormal and SignBit of the bits
    { Unit::FromSingle(single) } -> std::same_as<typename Unit::Value>;  // exact load of an IEEE single
    { Unit::FromInt32(k) } -> std::same_as<typename Unit::Value>;        // exact
    { Unit::Add(a, b) } -> std::same_as<typename Unit::Value>;
    { Unit::Subtract(a, b) } -> std::same_as<typename Unit::Value>;
    { Unit::SubtractInteger(a, k) } -> std::same_as<typename Unit::Value>;  // a - k, as a - FromInt32(k)
    { Unit::Multiply(a, b) } -> std::same_as<typename Unit::Value>;
    { Unit::Divide(a, b) } -> std::same_as<typename Unit::Value>;
    { Unit::OneMinusSquare(a) } -> std::same_as<typename Unit::Value>;  // 1 - a * a, the product rounded first
    { Unit::Negate(a) } -> std::same_as<typename Unit::Value>;
    { Unit::Abs(a) } -> std::same_as<typename Unit::Value>;
    { Unit::SquareRoot(a) } -> std::same_as<typename Unit::Value>;
    // arctan(y / x) for 0 <= y < x.
    { Unit::PartialArcTangent(a, b) } -> std::same_as<typename Unit::Value>;
    // arctan a for a normal a > 0, as ReducedArcTangent gives it.
    { Unit::PositiveArcTangent(a) } -> std::same_as<typename Unit::Value>;
    // a against b; a NaN raises invalid.
    { Unit::Compare(a, b) } -> std::same_as<Ordering>;
    { Unit::RoundToInteger(a) } -> std::same_as<typename Unit::Value>;  // ties to even
    { Unit::ToInt64(a) } -> std::same_as<std::int64_t>;                 // of an integral value below 2^63
    { Unit::Flags(a) } -> std::same_as<std::uint8_t>;                   // the sticky flags once a is computed
    Unit::ClearFlags();
    // The same, and what is computed from a and b after it is computed again: the clear
    // is a barrier that no value computed before it crosses.
    Unit::ClearFlags(a, b);
};

// A unit whose values keep the fields apart says so with kFieldsApart and has
// ExponentFieldOf, SignificandOf and WithFields (a value with new fields and the sign
// and class of the old one, fields 0 giving +0), on which RoundedOnUnit
// (runtime/real6/real_arithmetic.h) rounds in place of rounding the bits.
template <class Unit>
concept FieldsApartUnit = ArithmeticUnit<Unit> && requires(typename Unit::Value a, std::int32_t e, std::uint64_t s) {
    requires Unit::kFieldsApart;
    { Unit::ExponentFieldOf(a) } -> std::same_as<std::int32_t>;
    { Unit::SignificandOf(a) } -> std::same_as<std::uint64_t>;
    { Unit::WithFields(a, e, s) } -> std::same_as<typename Unit::Value>;
};

}  // namespace circle
