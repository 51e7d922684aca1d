// Square root of the software unit.
#pragma once

#include <cstdint>

#include "runtime/soft/operands.h"
#include "runtime/soft/round_pack.h"
#include "runtime/soft/wide.h"

namespace circle::soft {

// floor(sqrt(radicand)) for a radicand in [2^126, 2^128), and the remainder
// radicand - root^2. A double estimate of the root of the top word gives about 52 bits,
// one Newton step (an integer product by a reciprocal from the same double) the rest to
// within one unit; the exact remainder then fixes the root, so the estimates decide
// nothing but the number of fixing steps. The double's square root is IEEE's, correctly
// rounded on every processor.
inline constexpr int kRootResidualShift = 16;  // a residual of up to 2^77 fits an int64 after it

[[gnu::always_inline]] inline std::uint64_t IntegerSquareRoot(Wide radicand, Wide* remainder) {
    constexpr std::uint64_t kLargest = ~std::uint64_t{0};
    // The root of a quarter of the top word is a 2^-33 part of the root.
    const double quarterRoot = __builtin_sqrt(static_cast<double>(static_cast<std::int64_t>(High(radicand) >> 2)));
    const double scaled = quarterRoot * 0x1p33;
    const std::uint64_t estimate = scaled >= 0x1p64 ? kLargest : static_cast<std::uint64_t>(scaled);
    // 2^126 / (2 estimate), from the double alongside the estimate: the Newton step
    // residual / (2 estimate) becomes one integer product.
    const auto halfInverse = static_cast<std::int64_t>(0.5 / quarterRoot * 0x1p93);
    const auto residual = static_cast<SignedWide>(radicand - Product(estimate, estimate));
    const auto step = static_cast<std::int64_t>(
        (SignedWide{static_cast<std::int64_t>(residual >> kRootResidualShift)} * halfInverse) >>
        (126 - kRootResidualShift));
    const SignedWide corrected = static_cast<SignedWide>(estimate) + step;
    std::uint64_t root =
        corrected > static_cast<SignedWide>(kLargest) ? kLargest : static_cast<std::uint64_t>(corrected);
    auto rest = static_cast<SignedWide>(radicand - Product(root, root));
    // One unit off at most: fixed without branches, the loops only guard.
    const bool below = rest < 0;
    root -= below ? 1 : 0;
    rest += below ? static_cast<SignedWide>(2 * Wide{root} + 1) : 0;
    while (rest < 0) [[unlikely]] {
            --root;
            rest += static_cast<SignedWide>(2 * Wide{root} + 1);
        }
    while (rest > static_cast<SignedWide>(2 * Wide{root})) [[unlikely]] {
            rest -= static_cast<SignedWide>(2 * Wide{root} + 1);
            ++root;
        }
    *remainder = static_cast<Wide>(rest);
    return root;
}

// The root of x = significand * 2^(E - 63), E the unbiased exponent, is that of
// significand * 2^(63 or 64) times 2^floor(E / 2): a 64-bit root, and the remainder
// tells the rounding (never a tie: (root + 1/2)^2 is no integer).
[[gnu::always_inline]] inline Extended SquareRootUnpacked(Unpacked x) {
    const std::int32_t e = x.exponent - kBias;
    const Wide radicand = Wide{x.significand} << (63 + (e & 1));
    Wide remainder;
    const std::uint64_t root = IntegerSquareRoot(radicand, &remainder);
    const std::uint64_t extra = remainder == 0 ? 0 : remainder <= root ? 1 : kHalf | 1;
    return RoundPack(false, (e >> 1) + kBias, root, extra);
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
