// The arithmetic unit that runs every operation on the processor's x87 unit.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "runtime/extended.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define CIRCLE_HAVE_X87 1

namespace circle {

// x87 control word as loaded into the unit: all exceptions masked (faults are found by
// reading the status word, so a faulty result is never stored), precision control 11
// (64-bit significand), rounding control 00 (to nearest, ties to even).
inline constexpr std::uint16_t kX87ExceptionMasks = 0x003F;
inline constexpr std::uint16_t kX87PrecisionAndRounding = 0x0F00;
inline constexpr std::uint16_t kX87StatusFlags = 0x003F;

struct X87Unit {
    using Value = long double;

    // Flags that the unit cannot raise itself (an unordered comparison done quietly).
    static inline std::uint8_t extraFlags = 0;

    static void LoadControlWord(std::uint16_t controlWord) {
        const std::uint16_t word =
            static_cast<std::uint16_t>((controlWord & kX87PrecisionAndRounding) | kX87ExceptionMasks);
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(word));
    }

    static Value FromBits(Extended bits) {
        Value v = 0;
        std::memcpy(&v, &bits.significand, sizeof bits.significand);
        std::memcpy(reinterpret_cast<unsigned char*>(&v) + sizeof bits.significand, &bits.signExponent,
                    sizeof bits.signExponent);
        return v;
    }
    static Extended ToBits(Value v) {
        Extended bits{};
        std::memcpy(&bits.significand, &v, sizeof bits.significand);
        std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&v) + sizeof bits.significand,
                    sizeof bits.signExponent);
        return bits;
    }
    static Value FromSingle(std::uint32_t bits) {
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return static_cast<Value>(f);
    }
    static Value FromInt32(std::int32_t v) { return static_cast<Value>(v); }

    static Value Add(Value a, Value b) { return a + b; }
    static Value Subtract(Value a, Value b) { return a - b; }
    static Value Multiply(Value a, Value b) { return a * b; }
    static Value Divide(Value a, Value b) { return a / b; }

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
};

}  // namespace circle

#endif
