// The arithmetic unit that runs every operation on the processor's x87 unit.
#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runtime/extended/arc_tangent.h"
#include "runtime/extended/arithmetic_unit.h"
#include "runtime/extended/extended.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define CIRCLE_HAVE_X87 1

namespace circle {

// x87 control word as loaded into the unit: all exceptions masked (faults are found by
// reading the status word, so a faulty result is never stored), precision control 11
// (64-bit significand), rounding control 00 (to nearest, ties to even).
inline constexpr std::uint16_t kX87ExceptionMasks = 0x003F;
inline constexpr std::uint16_t kX87PrecisionAndRounding = 0x0300;
inline constexpr std::uint16_t kX87ControlWord = kX87PrecisionAndRounding | kX87ExceptionMasks;
inline constexpr std::uint16_t kX87StatusFlags = 0x003F;

struct X87Unit {
    using Value = long double;
    static constexpr bool kSpecialOperandsOutOfLine = false;

    // Flags that the unit cannot raise itself (an unordered comparison done quietly).
    static inline std::uint8_t extraFlags = 0;

    static void LoadControlWord() { __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(kX87ControlWord)); }

    // The bytes of a long double: the ten of the value, then the padding that fills it
    // to its size (six bytes on x86-64, two on 32-bit x86).
    static constexpr std::size_t kValueBytes = 10;
    struct Image {
        std::uint64_t significand;
        std::uint16_t signExponent;
        std::uint16_t padding[(sizeof(Value) - kValueBytes) / sizeof(std::uint16_t)];
    };
    static_assert(sizeof(Image) == sizeof(Value));

    // A constant bit pattern goes through the whole image, which folds into a constant
    // operand; any other through the ten bytes of the value alone.
    static constexpr Value FromBits(Extended bits) {
        if (std::is_constant_evaluated() ||
            (__builtin_constant_p(bits.significand) && __builtin_constant_p(bits.signExponent)))
            return std::bit_cast<Value>(Image{bits.significand, bits.signExponent, {}});
        Value v;
        std::memcpy(&v, &bits.significand, sizeof bits.significand);
        std::memcpy(reinterpret_cast<unsigned char*>(&v) + sizeof bits.significand, &bits.signExponent,
                    sizeof bits.signExponent);
        return v;
    }
    // Reads the ten bytes of the value alone. GCC stores a copy, so that the value keeps
    // its register for the operations that follow instead of being stored and loaded
    // back (the st(7) clobber keeps a register free for the copy); Clang takes no such
    // clobber, and reads the value from memory.
    static Extended ToBits(Value v) {
#if defined(__clang__)
        const auto* image = reinterpret_cast<const unsigned char*>(&v);
#else
        unsigned char image[sizeof(Value)];
        __asm__("fld %%st(0)\n\tfstpt %0" : "=m"(image) : "t"(v) : "st(7)");
#endif
        Extended bits;
        std::memcpy(&bits.significand, image, sizeof bits.significand);
        std::memcpy(&bits.signExponent, image + sizeof bits.significand, sizeof bits.signExponent);
        return bits;
    }
    static ValueClass ClassOf(Value v) {
        const Extended bits = ToBits(v);
        return {IsNormal(bits), SignBit(bits)};
    }
    static Value FromSingle(std::uint32_t bits) {
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return static_cast<Value>(f);
    }
    static Value FromInt32(std::int32_t v) { return static_cast<Value>(v); }

    static Value Add(Value a, Value b) { return a + b; }
    static Value Subtract(Value a, Value b) { return a - b; }
    static Value SubtractInteger(Value a, std::int32_t k) { return a - static_cast<Value>(k); }
    static Value Multiply(Value a, Value b) { return a * b; }
    static Value Divide(Value a, Value b) { return a / b; }
    static Value OneMinusSquare(Value a) { return 1.0L - a * a; }
    // fchs and fabs: the sign bit alone, no flags raised.
    static Value Negate(Value x) { return -x; }
    static Value Abs(Value x) { return __builtin_fabsl(x); }

    static Value SquareRoot(Value x) {
        Value r;
        __asm__("fsqrt" : "=t"(r) : "0"(x));
        return r;
    }
    // fpatan: ST(1) := arctan(ST(1) / ST(0)), then pop.
    static Value PartialArcTangent(Value y, Value x) {
        Value r;
        __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
        return r;
    }
    // arctan a for a normal a > 0: the comparison with 1 and fpatan of the pair it gives.
    static Value PositiveArcTangent(Value a) { return ReducedArcTangent<X87Unit>(a); }
    static Value RoundToInteger(Value x) {
        Value r;
        __asm__("frndint" : "=t"(r) : "0"(x));
        return r;
    }
    static std::int64_t ToInt64(Value x) {
        std::int64_t r;
        __asm__("fistpll %0" : "=m"(r) : "t"(x) : "st");
        return r;
    }

    static Ordering Compare(Value a, Value b) {
        if (a < b) return Ordering::Less;
        if (a > b) return Ordering::Greater;
        if (a == b) return Ordering::Equal;
        extraFlags |= kFlagInvalid;
        return Ordering::Unordered;
    }

    // Reads the status word after v has been computed: v is an input of the read, so the
    // compiler cannot move the operations that produce it past the read.
    static std::uint8_t Flags(Value v) {
        std::uint16_t status;
        __asm__ volatile("fnstsw %0" : "=a"(status) : "f"(v));
        return static_cast<std::uint8_t>((status & kX87StatusFlags) | extraFlags);
    }
    static void ClearFlags() {
        extraFlags = 0;
        __asm__ volatile("fnclex");
    }
    // Clears the flags and hands a and b on as outputs of the clear, so that the compiler
    // cannot reuse a result it computed from them before: an expression of them computed
    // again after the clear runs again on the unit and raises its flags again.
    static void ClearFlags(Value& a, Value& b) {
        extraFlags = 0;
        __asm__ volatile("fnclex" : "+m"(a), "+m"(b));
    }
    // Raises inexact (precision) by an operation whose result is rounded: 1 / 3 on the
    // unit, its divisor hidden from the compiler so that the division is not folded, and
    // its result kept alive so that the division is not dropped.
    static void RaiseInexact() {
        Value three = 3;
        __asm__("" : "+t"(three));
        const Value third = 1 / three;
        __asm__ volatile("" : : "t"(third));
    }
};

static_assert(ArithmeticUnit<X87Unit>);

}  // namespace circle

#endif
