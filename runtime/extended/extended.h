// The 80-bit extended value, its exception flags and the ordering of a comparison.
#pragma once

#include <cstdint>

namespace circle {

// An IEEE 754 double-extended value as plain bits: a 64-bit significand with an
// explicit integer bit and a sign-and-exponent word (bit 15 the sign, bits 14..0 the
// exponent biased by 16383). The layout matches the x87 memory format.
//   1        significand 0x8000000000000000  signExponent 0x3FFF
//   -2       significand 0x8000000000000000  signExponent 0xC000
//   0.01     significand 0xA3D70A3D70A3D70A  signExponent 0x3FF8
//   +inf     significand 0x8000000000000000  signExponent 0x7FFF
//   denormal significand below 2^63          signExponent 0x0000
struct Extended {
    std::uint64_t significand;
    std::uint16_t signExponent;

    friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

inline constexpr std::uint16_t kExtendedSignBit = 0x8000;
inline constexpr std::uint16_t kExtendedExponentMask = 0x7FFF;
inline constexpr std::uint16_t kExtendedExponentBias = 16383;
inline constexpr std::uint16_t kExtendedMaxExponent = 0x7FFF;
inline constexpr std::uint64_t kExtendedIntegerBit = 0x8000000000000000ULL;

constexpr std::uint16_t ExponentField(Extended x) { return x.signExponent & kExtendedExponentMask; }
constexpr bool SignBit(Extended x) { return (x.signExponent & kExtendedSignBit) != 0; }
constexpr Extended Magnitude(Extended x) {
    return {x.significand, static_cast<std::uint16_t>(x.signExponent & kExtendedExponentMask)};
}
constexpr Extended WithSign(Extended x, bool negative) {
    return {x.significand,
            static_cast<std::uint16_t>((x.signExponent & kExtendedExponentMask) | (negative ? kExtendedSignBit : 0))};
}
// An exponent field of a normal value: 1..0x7FFE (0 is zero or denormal, all ones
// infinity or NaN).
constexpr bool IsNormalExponent(std::int32_t exponent) {
    return static_cast<std::uint32_t>(exponent - 1) < static_cast<std::uint32_t>(kExtendedMaxExponent - 1);
}
// Normal: a normal exponent and the integer bit set.
constexpr bool IsNormal(Extended x) { return IsNormalExponent(ExponentField(x)) && (x.significand >> 63) != 0; }
constexpr bool IsNaN(Extended x) { return ExponentField(x) == kExtendedMaxExponent && (x.significand << 1) != 0; }
constexpr bool IsInfinity(Extended x) { return ExponentField(x) == kExtendedMaxExponent && (x.significand << 1) == 0; }

// Exception flags, in the bit positions of the x87 status word. Units keep them sticky:
// an operation ORs in what it raised, and only ClearFlags resets them.
inline constexpr std::uint8_t kFlagInvalid = 0x01;
inline constexpr std::uint8_t kFlagDenormal = 0x02;
inline constexpr std::uint8_t kFlagZeroDivide = 0x04;
inline constexpr std::uint8_t kFlagOverflow = 0x08;
inline constexpr std::uint8_t kFlagUnderflow = 0x10;
inline constexpr std::uint8_t kFlagInexact = 0x20;
// The flags that end a run; the others are masked by the control word.
inline constexpr std::uint8_t kFaultFlags = kFlagInvalid | kFlagZeroDivide | kFlagOverflow;

enum class Ordering : std::uint8_t { Less, Equal, Greater, Unordered };

// What the generic code asks of a value on a unit: IsNormal and SignBit of its bits.
struct ValueClass {
    bool normal;
    bool negative;
};

}  // namespace circle
