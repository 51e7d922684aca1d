// Operand classes of the software unit, as the 80387 and later tell them apart, and the
// unpacked form of finite values.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/arithmetic/soft/flags.h"
#include "runtime/extended/extended.h"

namespace circle::soft {

inline constexpr std::uint64_t kQuietBit = 0x4000000000000000ULL;
// The "real indefinite": the NaN that every invalid operation without a NaN operand gives.
inline constexpr Extended kDefaultNaN{0xC000000000000000ULL, 0xFFFF};
inline constexpr std::int32_t kMaxExponent = kExtendedMaxExponent;
inline constexpr std::int32_t kBias = kExtendedExponentBias;

// A finite value sign * significand * 2^(exponent - 16383 - 63); nonzero significands
// have bit 63 set. Denormals unpack to exponents of 0 and below.
struct Unpacked {
    bool sign;
    std::int32_t exponent;
    std::uint64_t significand;
};

// The working form of the unit's values: the fields of an extended value apart, and
// whether it is normal. An operation's normal path builds a normal result, so the next
// operation, inlined after it, need not classify that operand again.
struct Value {
    std::uint64_t significand;
    std::int32_t exponent;  // the biased exponent field, 0..0x7FFF
    bool sign;
    bool normal;  // IsNormal of the bits
    // Fills the value to two whole words. Without it GCC copies the 14 bytes as two
    // overlapping words, and a load of the second cannot take its bytes from the two
    // stores before it, which costs a chain of operations a dozen cycles a link.
    std::uint16_t spare = 0;

    Value() = default;
    constexpr Value(std::uint64_t s, std::int32_t e, bool negative, bool isNormal)
        : significand(s), exponent(e), sign(negative), normal(isNormal) {}
    // To and from the bits, implicitly: the special paths classify and build values as
    // bits, and hand them back through these.
    constexpr Value(Extended x)
        : significand(x.significand), exponent(ExponentField(x)), sign(SignBit(x)), normal(IsNormal(x)) {}
    constexpr operator Extended() const {
        return {significand, static_cast<std::uint16_t>(exponent | (sign ? kExtendedSignBit : 0))};
    }
};

// A normal value from its fields: bit 63 of the significand set, the exponent 1..0x7FFE.
constexpr Value NormalValue(bool sign, std::int32_t exponent, std::uint64_t significand) {
    return {significand, exponent, sign, true};
}

// Normal values are the only class on the fast path.
constexpr bool BothNormal(Extended a, Extended b) { return IsNormal(a) && IsNormal(b); }
constexpr bool BothNormal(Value a, Value b) { return a.normal && b.normal; }
// Unnormals, pseudo-infinities and pseudo-NaNs: an invalid operand to the unit.
constexpr bool IsUnsupported(Extended x) { return ExponentField(x) != 0 && (x.significand >> 63) == 0; }
constexpr bool IsZero(Extended x) { return ExponentField(x) == 0 && x.significand == 0; }
// Denormals and pseudo-denormals (exponent field 0, integer bit set).
constexpr bool IsDenormal(Extended x) { return ExponentField(x) == 0 && x.significand != 0; }
constexpr bool IsSignalingNaN(Extended x) { return IsNaN(x) && (x.significand & kQuietBit) == 0; }
constexpr bool IsFinite(Extended x) { return ExponentField(x) != kMaxExponent; }

constexpr Unpacked Unpack(Extended x) {
    Unpacked u{SignBit(x), ExponentField(x), x.significand};
    if (u.exponent == 0 && u.significand != 0) {
        // A denormal is worth significand * 2^(1 - 16383 - 63).
        const int shift = std::countl_zero(u.significand);
        u.significand <<= shift;
        u.exponent = 1 - shift;
    }
    return u;
}

constexpr Unpacked UnpackNormal(Value x) { return {x.sign, x.exponent, x.significand}; }

constexpr Extended Pack(bool sign, std::int32_t exponentField, std::uint64_t significand) {
    return {significand, static_cast<std::uint16_t>(exponentField | (sign ? kExtendedSignBit : 0))};
}
constexpr Extended Zero(bool sign) { return Pack(sign, 0, 0); }
constexpr Extended Infinity(bool sign) { return Pack(sign, kMaxExponent, kExtendedIntegerBit); }
constexpr Extended Quiet(Extended x) { return {x.significand | kQuietBit, x.signExponent}; }

inline Extended InvalidResult() {
    Raise(kFlagInvalid);
    return kDefaultNaN;
}

// The NaN result of an operation with a NaN operand, as the unit gives it: a signaling
// NaN raises invalid; a quiet NaN wins over a signaling one, otherwise the larger
// significand, and on equal significands the positive one. The result is quiet.
inline Extended PropagateNaN(Extended a, Extended b) {
    const bool nanA = IsNaN(a);
    const bool nanB = IsNaN(b);
    if (IsSignalingNaN(a) || IsSignalingNaN(b)) Raise(kFlagInvalid);
    if (!nanA) return Quiet(b);
    if (!nanB) return Quiet(a);
    const bool quietA = (a.significand & kQuietBit) != 0;
    const bool quietB = (b.significand & kQuietBit) != 0;
    if (quietA != quietB) return quietA ? a : b;
    if (a.significand != b.significand) return Quiet(a.significand > b.significand ? a : b);
    return Quiet(SignBit(a) ? b : a);
}

inline Extended PropagateNaN(Extended a) {
    if (IsSignalingNaN(a)) Raise(kFlagInvalid);
    return Quiet(a);
}

// Operand checks every two-operand operation starts with when an operand is not normal:
// an unsupported operand is invalid, a NaN propagates. Returns true with *result set
// when the operation ends here.
inline bool SpecialOperands(Extended a, Extended b, Extended* result) {
    if (IsUnsupported(a) || IsUnsupported(b)) {
        *result = InvalidResult();
        return true;
    }
    if (IsNaN(a) || IsNaN(b)) {
        *result = PropagateNaN(a, b);
        return true;
    }
    return false;
}

inline void NoteDenormals(Extended a, Extended b) {
    if (IsDenormal(a) || IsDenormal(b)) Raise(kFlagDenormal);
}

}  // namespace circle::soft
