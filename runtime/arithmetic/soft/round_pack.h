// The one rounding step every operation of the software unit ends with: to a 64-bit
// significand, to nearest with ties to even, with gradual underflow.
//
// The places that round without RoundPack, each with why it gives the same:
// - DivideSignificands (divide.h) adds 1 when the remainder exceeds d / 2: no quotient
//   of significands is halfway between integers or rounds up to 2^64 (proof there).
// - RoundedRootEstimate and SquareRootCorrected (square_root.h) take floor(root + 1/2):
//   (r + 1/2)^2 = r^2 + r + 1/4 is no integer, so no root is halfway, and a root of a
//   radicand below 2^128 is below 2^64, so none carries out.
// - OneMinusSquare (one_minus_square.h) rounds the square with RoundSignificand, the
//   step of RoundPackNormal itself; no square carries out (proof there).
// - RoundedWhole (round_to_integer.h) applies RoundsUp, the rule of this step, at the
//   integer's last place; the whole part is below 2^63 there, so + 1 cannot overflow.
#pragma once

#include <cstdint>

#include "runtime/arithmetic/soft/flags.h"
#include "runtime/arithmetic/soft/operands.h"
#include "runtime/arithmetic/soft/wide.h"
#include "runtime/extended/extended.h"

namespace circle::soft {

// The control fields this unit carries out, as an x87 control word has them: precision
// control 11 (a 64-bit significand) and rounding control 00 (to nearest, ties to even).
// The set-up checks that the control word it records asks for these.
inline constexpr std::uint16_t kPrecisionAndRounding = 0x0300;

inline constexpr std::uint64_t kHalf = 0x8000000000000000ULL;

constexpr bool RoundsUp(std::uint64_t significand, std::uint64_t extra) {
    return extra > kHalf || (extra == kHalf && (significand & 1) != 0);
}

// Results below the normal range: denormalized, then rounded. Underflow is raised when
// the result is tiny after rounding (as the unit detects it) and inexact.
[[gnu::noinline]] inline Extended RoundPackTiny(bool sign, std::int32_t exponent, std::uint64_t significand,
                                                std::uint64_t extra) {
    const bool tiny = exponent < 0 || significand != ~std::uint64_t{0} || !RoundsUp(significand, extra);
    const Wide shifted = ShiftRightJam(Join(significand, extra), 1 - exponent);
    significand = High(shifted);
    extra = Low(shifted);
    if (extra == 0) return Pack(sign, 0, significand);
    Raise(static_cast<std::uint8_t>(kFlagInexact | (tiny ? kFlagUnderflow : 0)));
    if (RoundsUp(significand, extra)) ++significand;
    // Rounding up to 2^63 reaches the smallest normal, exponent field 1.
    return Pack(sign, (significand >> 63) != 0 ? 1 : 0, significand);
}

[[gnu::noinline]] inline Extended Overflow(bool sign) {
    Raise(kFlagOverflow | kFlagInexact);
    return Infinity(sign);
}

// The rounding of RoundPackNormal, for a result that goes on unpacked: true when the
// significand carries out, and is then 2^63 of the next binade.
[[gnu::always_inline]] inline bool RoundSignificand(std::uint64_t& significand, std::uint64_t extra) {
    // Exact when no bit of extra is set: a branch, which each operation's own results
    // take the same way nearly every time (products of reals are inexact, those of small
    // integers exact), and which saves the flag's update and the rounding.
    if (extra == 0) return false;
    Raise(kFlagInexact);
    // To nearest, ties to even: up when extra is above one half, or at it with an odd
    // significand, that is when extra - 1 + (significand & 1) reaches 2^63 (extra is not
    // 0 here). Which way it goes is as good as random, so the 0 or 1 is added in, and the
    // empty asm hides from the optimiser that it is 0 or 1: knowing it, the compilers
    // split the paths that follow on it, a branch taken at random.
    std::uint64_t up = (extra - 1 + (significand & 1)) >> 63;
#if CIRCLE_GNU_EXTENSIONS
    __asm__("" : "+r"(up));
#endif
    significand += up;
    if (significand == 0) [[unlikely]] {
        significand = kExtendedIntegerBit;
        return true;
    }
    return false;
}

// Normal exponents only: the fast path of RoundPack.
[[gnu::always_inline]] inline Value RoundPackNormal(bool sign, std::int32_t exponent, std::uint64_t significand,
                                                    std::uint64_t extra) {
    if (RoundSignificand(significand, extra)) [[unlikely]] {
        if (++exponent == kMaxExponent) return Overflow(sign);
    }
    return NormalValue(sign, exponent, significand);
}

// sign * (significand + extra / 2^64) * 2^(exponent - 16383 - 63), significand with bit
// 63 set: extra holds the bits below the significand, the round bit at its top and
// everything below it as a sticky part.
[[gnu::always_inline]] inline Value RoundPack(bool sign, std::int32_t exponent, std::uint64_t significand,
                                              std::uint64_t extra) {
    if (!IsNormalExponent(exponent)) [[unlikely]] {
        if (exponent >= kMaxExponent) return Overflow(sign);
        return RoundPackTiny(sign, exponent, significand, extra);
    }
    return RoundPackNormal(sign, exponent, significand, extra);
}

// The same for a 128-bit magnitude with its top bit at 127 or 126 (a product, a sum of
// aligned magnitudes): a choice instead of a shift by a counted amount.
[[gnu::always_inline]] inline Value NormalizeOneRoundPack(bool sign, std::int32_t exponent, Wide magnitude) {
    const bool top = (High(magnitude) >> 63) != 0;
    const Wide normalized = top ? magnitude : magnitude << 1;
    return RoundPack(sign, exponent - (top ? 0 : 1), High(normalized), Low(normalized));
}

// NormalizeOneRoundPack for a result known to be normal, such as every angle
// from the partial arctangent's table: no check of the exponent's range.
[[gnu::always_inline]] inline Value NormalizeOneRoundPackNormal(bool sign, std::int32_t exponent, WideWords magnitude) {
    if ((magnitude.high >> 63) != 0) return RoundPackNormal(sign, exponent, magnitude.high, magnitude.low);
    const std::uint64_t high = (magnitude.high << 1) | (magnitude.low >> 63);
    return RoundPackNormal(sign, exponent - 1, high, magnitude.low << 1);
}

// The same for a 128-bit magnitude whose top bit is bit 127 - leadingZeros; exponent is
// that of the value with its top bit at bit 127.
[[gnu::always_inline]] inline Value NormalizeRoundPack(bool sign, std::int32_t exponent, Wide magnitude) {
    const int shift = LeadingZeros(magnitude);
    magnitude <<= shift;
    return RoundPack(sign, exponent - shift, High(magnitude), Low(magnitude));
}

}  // namespace circle::soft
