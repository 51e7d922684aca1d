// Square root of the software unit.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/soft/operands.h"
#include "runtime/soft/round_pack.h"
#include "runtime/soft/wide.h"

namespace circle::soft {

inline constexpr int kDoubleFractionBits = 52;
inline constexpr std::uint64_t kDoubleBias = 1023;

// The top 53 bits of a significand (bit 63 set) as a double worth
// (significand / 2^63) * 2^exponent: the integer bit, shifted to bit 52, adds the one to
// the exponent field that the one below takes back.
inline double DoubleOfSignificand(std::uint64_t significand, int exponent) {
    return std::bit_cast<double>((significand >> 11) +
                                 ((kDoubleBias + static_cast<std::uint64_t>(exponent) - 1) << kDoubleFractionBits));
}

// The other way: a double in [2^binade, 2^(binade + 1)] as the integer it is worth times
// 2^(52 - binade). At 2^(binade + 1) itself the next exponent gives 2^53, still right.
inline std::uint64_t ScaledIntegerOf(double x, int binade) {
    return std::bit_cast<std::uint64_t>(x) -
           ((kDoubleBias + static_cast<std::uint64_t>(binade) - 1) << kDoubleFractionBits);
}

// The rounded root of x = significand * 2^(E - 63), E the unbiased exponent, is that of
// the radicand n = significand * 2^(63 + (E & 1)), in [2^126, 2^128), times
// 2^floor(E / 2). Its rounded root r is in [2^63, 2^64) (never 2^64: n is at most
// 2^128 - 2^64), and r is right exactly when -r < n - r^2 <= r (never a tie: (r + 1/2)^2
// is no integer).
//
// The estimate of r: the double significand * 2^(41 + odd), its top 53 bits, has a
// correctly rounded root s in [2^52, 2^53), an integer within 1.5 of the root of n over
// 2^11. Alongside the root, not after it, the double 2^114 over the same double, which
// times s is h = 2^114 / s. A Newton step adds (n - (s * 2^11)^2) / (2 * s * 2^11): the
// residual (n - (s * 2^11)^2) / 2^22 is an integer below 2^55 in size, exact in 64-bit
// arithmetic, and the step is the residual times h / 2^104. One half added first (s / 2^11
// to the residual) makes the step, rounded down, the step rounded to nearest. The root
// plus one half comes out within 2^-30 of its value, so the estimate is r unless the
// root lies that close to a half; the exact remainder tells.
inline constexpr int kRootStepShift = 31;  // the residual times h / 2^9 is the step times 2^(64 + 31)

[[gnu::always_inline]] inline std::uint64_t RoundedRootEstimate(std::uint64_t significand, int odd) {
    const double top = DoubleOfSignificand(significand, 104 + odd);
    const double root = __builtin_sqrt(top);
    const double inverse = 0x1p114 / top;
    const std::uint64_t s = ScaledIntegerOf(root, 52);
    const auto h = static_cast<std::int64_t>(ScaledIntegerOf(root * inverse, 61));
    const std::uint64_t residual = (significand << (41 + odd)) + (s >> 11) - s * s;
    const auto step =
        static_cast<std::int64_t>((SignedWide{static_cast<std::int64_t>(residual)} * h) >> 64) >> kRootStepShift;
    return (s << 11) + static_cast<std::uint64_t>(step);
}

// n - r^2 as a 128-bit two's complement value.
[[gnu::always_inline]] inline SignedWide RootRemainder(Wide radicand, std::uint64_t root) {
    return static_cast<SignedWide>(radicand - Product(root, root));
}

// The estimate off by one or more: moved until its remainder is in (-r, r].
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

// n - r^2 + r - 1 for n = high:low, in 128 bits without a sign: in [0, 2r) exactly when
// r is the rounded root, and r - 1 when the root is exact.
[[gnu::always_inline]] inline ProductWords OffsetRootRemainder(std::uint64_t high, std::uint64_t low,
                                                               std::uint64_t root) {
    const ProductWords square = MultiplyWords(root, root);
    const std::uint64_t sum = low + (root - 1);
    const std::uint64_t sumHigh = high + (sum < low ? 1 : 0);
    return {sumHigh - square.high - (sum < square.low ? 1 : 0), sum - square.low};
}

// The offset remainder below 2r: half of it, in 64 bits, below r.
constexpr bool IsRoundedRoot(ProductWords offset, std::uint64_t root) {
    return (offset.high >> 1) == 0 && ((offset.high << 63) | (offset.low >> 1)) < root;
}

[[gnu::always_inline]] inline Extended SquareRootUnpacked(Unpacked x) {
    const std::int32_t e = x.exponent - kBias;
    const int odd = e & 1;
    const std::int32_t exponent = (e >> 1) + kBias;
    const std::uint64_t root = RoundedRootEstimate(x.significand, odd);
    // The radicand significand * 2^(63 + odd) in words.
    const std::uint64_t high = odd != 0 ? x.significand : x.significand >> 1;
    const std::uint64_t low = (x.significand << 63) & (static_cast<std::uint64_t>(odd) - 1);
    const ProductWords offset = OffsetRootRemainder(high, low, root);
    if (!IsRoundedRoot(offset, root)) [[unlikely]]
        return SquareRootCorrected(exponent, Join(high, low), root);
    Raise(offset.low != root - 1 ? kFlagInexact : 0);
    return Pack(false, exponent, root);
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

[[gnu::always_inline]] inline Extended SquareRoot(Extended x) {
    if (!IsNormal(x) || SignBit(x)) [[unlikely]]
        return SquareRootSpecial(x);
    return SquareRootUnpacked(Unpack(x));
}

}  // namespace circle::soft
