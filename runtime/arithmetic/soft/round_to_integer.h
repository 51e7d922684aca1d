// Rounding to an integer, and the conversion to a 64-bit integer, of the software unit.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/arithmetic/soft/operands.h"
#include "runtime/arithmetic/soft/round_pack.h"

namespace circle::soft {

inline constexpr std::int64_t kIntegerIndefinite = INT64_MIN;

// |x| rounded to a whole number, ties to even, for an unbiased exponent e <= 63 (so
// that the result fits 64 bits). *inexact tells whether fraction bits were dropped.
constexpr std::uint64_t RoundedWhole(Unpacked u, bool* inexact) {
    const std::int32_t e = u.exponent - kBias;
    if (e < -1) {
        *inexact = u.significand != 0;
        return 0;
    }
    const int fractionBits = 63 - e;
    if (fractionBits == 0) {
        *inexact = false;
        return u.significand;
    }
    const std::uint64_t whole = fractionBits == 64 ? 0 : u.significand >> fractionBits;
    const std::uint64_t extra = u.significand << (64 - fractionBits);
    *inexact = extra != 0;
    return RoundsUp(whole, extra) ? whole + 1 : whole;
}

inline Extended RoundToInteger(Extended x) {
    if (IsUnsupported(x)) return InvalidResult();
    if (IsNaN(x)) return PropagateNaN(x);
    if (IsZero(x) || IsInfinity(x)) return x;
    if (IsDenormal(x)) Raise(kFlagDenormal);
    const Unpacked u = Unpack(x);
    if (u.exponent - kBias >= 63) return x;
    bool inexact = false;
    const std::uint64_t whole = RoundedWhole(u, &inexact);
    if (inexact) Raise(kFlagInexact);
    if (whole == 0) return Zero(u.sign);
    const int shift = std::countl_zero(whole);
    return Pack(u.sign, kBias + 63 - shift, whole << shift);
}

// Out of range, infinite, NaN or unsupported: invalid, and the integer indefinite.
inline std::int64_t ToInt64(Extended x) {
    if (IsUnsupported(x) || !IsFinite(x)) {
        Raise(kFlagInvalid);
        return kIntegerIndefinite;
    }
    const Unpacked u = Unpack(x);
    if (u.significand == 0) return 0;
    if (u.exponent - kBias > 63) {
        Raise(kFlagInvalid);
        return kIntegerIndefinite;
    }
    bool inexact = false;
    const std::uint64_t whole = RoundedWhole(u, &inexact);
    const std::uint64_t limit = u.sign ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (whole > limit) {
        Raise(kFlagInvalid);
        return kIntegerIndefinite;
    }
    if (inexact) Raise(kFlagInexact);
    return u.sign ? static_cast<std::int64_t>(0 - whole) : static_cast<std::int64_t>(whole);
}

}  // namespace circle::soft
