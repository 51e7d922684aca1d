// Square root of the software unit.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/arithmetic/soft/bit_copy.h"
#include "runtime/arithmetic/soft/operands.h"
#include "runtime/arithmetic/soft/round_pack.h"
#include "runtime/arithmetic/soft/wide.h"

namespace circle::soft {

// The estimate below is taken in IEEE 754 binary64, one rounding an operation. Where a
// host evaluates doubles wider (x87 arithmetic on 32-bit x86) its steps round less than
// its margins were derived for; the i686 suite runs the root's tests there.
static_assert(std::numeric_limits<double>::is_iec559, "the root's estimate takes IEEE 754 binary64");

inline constexpr int kDoubleFractionBits = 52;
inline constexpr std::uint64_t kDoubleBias = 1023;

// The top 53 bits of a significand (bit 63 set) as a double worth
// (significand / 2^63) * 2^exponent: the integer bit, shifted to bit 52, adds the one to
// the exponent field that the one below takes back.
inline double DoubleOfSignificand(std::uint64_t significand, int exponent) {
    return BitCopy<double>((significand >> 11) +
                           ((kDoubleBias + static_cast<std::uint64_t>(exponent) - 1) << kDoubleFractionBits));
}

// The correctly rounded double root of a positive double: one instruction on x86-64,
// where __builtin_sqrt adds a test for a negative operand (to set errno) that the
// operands here, all positive, never need.
inline double PositiveDoubleRoot(double x) {
#if CIRCLE_X86_64_ASSEMBLY
    double root;
    asm("sqrtsd %[x], %[root]" : [root] "=x"(root) : [x] "x"(x));
    return root;
#else
    return std::sqrt(x);
#endif
}

// The rounded root of x = significand * 2^(E - 63), E the unbiased exponent, is that of
// the radicand n = significand * 2^(63 + (E & 1)), in [2^126, 2^128), times
// 2^floor(E / 2). Its rounded root r is in [2^63, 2^64) (never 2^64: n is at most
// 2^128 - 2^64), and r is right exactly when -r < n - r^2 <= r (never a tie: (r + 1/2)^2
// is no integer).
//
// The estimate of r: the double significand * 2^(41 + odd), its top 53 bits, has a
// correctly rounded root s in [2^52, 2^53), an integer within 1.5 of the root of n over
// 2^11. Alongside the root, not after it, the double 2^105 over the same double, which
// times s is h = 2^105 / s, in [2^52, 2^53]; both are integers, converted exactly. A
// Newton step from S = s * 2^11 adds (n - S^2) / (2 * S): the residual (n - S^2) / 2^22
// is an integer below 2^55 in size, exact in 64-bit arithmetic, and the step is the
// residual times 2^10 / s, the residual times h / 2^95. The high word of residual * h is
// the step times 2^31, rounded down.
//
// As an exact number of 2^-31 units, y = S + that word / 2^31 + 1/2 is within
// (-2^-31 - 2^-38, 2^-38) of x = sqrt(n) + 1/2: the high word drops less than 2^-31, the
// Newton step overshoots by the square of at most 1.5 * 2^11 over 2 * S >= 2^64, at most
// 2.25 * 2^-42, and the three roundings in h (s, the quotient, the product; s / top is
// (1 + e)^2 / s for the relative error e of s) are a relative 2^-51 of a step below
// 1.5 * 2^11 in size, less than 2^-39. So with y = k + f / 2^31, f in [0, 2^31):
// - f in [1, 2^31 - 2]: x > y - 2^-38 > k and x < y + 2^-30 <= k + 1, so k = floor(x) = r;
// - an exact root, x = r + 1/2, gives f = 2^30 - 1 or 2^30, no other f.
// So but for f modulo 2^30 in [2^30 - 2, 2^30) or [0, 2), k is r and the root inexact,
// with no remainder to compute; those few f (4 in 2^30) take the exact remainder.
inline constexpr int kRootStepShift = 31;  // the high word of residual * h is the step times 2^31
inline constexpr std::uint64_t kRootHalfUnits = std::uint64_t{1} << (kRootStepShift - 1);
inline constexpr std::uint64_t kRootFractionMargin = 2;

struct RootEstimate {
    std::uint64_t root;      // floor(y)
    std::uint64_t fraction;  // f: the bits of y below the point, 2^31 of them to one
};

[[gnu::always_inline]] inline RootEstimate RoundedRootEstimate(std::uint64_t significand, int odd) {
    const double top = DoubleOfSignificand(significand, 104 + odd);
    const double root = PositiveDoubleRoot(top);
    const double inverse = 0x1p105 / top;
    const auto s = static_cast<std::uint64_t>(static_cast<std::int64_t>(root));
    const auto h = static_cast<std::int64_t>(root * inverse);
    const std::uint64_t residual = (significand << (41 + odd)) - s * s;
    const auto step = static_cast<std::int64_t>((SignedWide{static_cast<std::int64_t>(residual)} * h) >> 64);
    // y - S in units, the one half added.
    const auto units = static_cast<std::uint64_t>(step) + kRootHalfUnits;
    return {(s << 11) + static_cast<std::uint64_t>(static_cast<std::int64_t>(units) >> kRootStepShift),
            units & ((kRootHalfUnits << 1) - 1)};
}

// f within the margin of 0 or of one half, modulo one half: f + 2 modulo 2^30 below 4,
// where the estimate may be off by one or the root exact.
constexpr bool NeedsRemainder(RootEstimate estimate) {
    return ((estimate.fraction + kRootFractionMargin) & (kRootHalfUnits - 1)) < 2 * kRootFractionMargin;
}

// n - r^2 as a 128-bit two's complement value.
[[gnu::always_inline]] inline SignedWide RootRemainder(Wide radicand, std::uint64_t root) {
    return static_cast<SignedWide>(radicand - Product(root, root));
}

// The estimate moved, if it is off, until its remainder is in (-r, r]; inexact unless the
// remainder is 0.
[[gnu::noinline]] inline Extended SquareRootCorrected(std::int32_t exponent, Wide radicand, std::uint64_t root) {
    SignedWide remainder = RootRemainder(radicand, root);
    while (remainder > static_cast<SignedWide>(root)) {
        remainder -= 2 * static_cast<SignedWide>(root) + 1;
        ++root;
    }
    while (remainder <= -static_cast<SignedWide>(root)) {
        remainder += 2 * static_cast<SignedWide>(root) - 1;
        --root;
    }
    Raise(remainder != 0 ? kFlagInexact : 0);
    return Pack(false, exponent, root);
}

// The radicand significand * 2^(63 + odd).
constexpr Wide Radicand(std::uint64_t significand, int odd) { return Wide{significand} << (63 + odd); }

// With the bias odd, the unbiased exponent E = e - bias of an exponent e is odd exactly
// when e + bias is, and floor(E / 2) + bias = floor((e + bias) / 2).
[[gnu::always_inline]] inline Value SquareRootUnpacked(Unpacked x) {
    const std::int32_t biased = x.exponent + kBias;
    const int odd = biased & 1;
    const std::int32_t exponent = biased >> 1;
    const RootEstimate estimate = RoundedRootEstimate(x.significand, odd);
    if (NeedsRemainder(estimate)) [[unlikely]]
        return SquareRootCorrected(exponent, Radicand(x.significand, odd), estimate.root);
    Raise(kFlagInexact);
    return NormalValue(false, exponent, estimate.root);
}

[[gnu::noinline]] inline Extended SquareRootSpecial(Extended x) {
    if (IsUnsupported(x)) return InvalidResult();
    if (IsNaN(x)) return PropagateNaN(x);
    if (IsZero(x)) return x;
    if (SignBit(x)) return InvalidResult();
    if (IsInfinity(x)) return x;
    Raise(kFlagDenormal);
    return SquareRootUnpacked(Unpack(x));
}

[[gnu::always_inline]] inline Value SquareRoot(Value x) {
    if (!x.normal || x.sign) [[unlikely]]
        return SquareRootSpecial(x);
    return SquareRootUnpacked(UnpackNormal(x));
}

}  // namespace circle::soft
