// Addition and subtraction of the software unit.
#pragma once

#include <utility>

#include "runtime/arithmetic/soft/operands.h"
#include "runtime/arithmetic/soft/round_pack.h"
#include "runtime/arithmetic/soft/wide.h"

namespace circle::soft {

// Both significands sit at bit 126 of a 128-bit word, the smaller magnitude shifted
// right, so that neither the carry of a sum nor the bits of a difference are lost; an
// exponent difference up to 63 shifts out nothing but zeros.
inline constexpr std::int32_t kExactAlignment = 63;

// a + b for finite unpacked operands, b.sign already flipped for a subtraction, the
// smaller magnitude shifted with a sticky bit. An exact zero difference is +0; -0 + -0
// is -0.
[[gnu::noinline]] inline Extended AddUnpacked(Unpacked a, Unpacked b) {
    if (b.significand == 0) {
        if (a.significand == 0) return Zero(a.sign && b.sign);
        return RoundPack(a.sign, a.exponent, a.significand, 0);
    }
    if (a.significand == 0) return RoundPack(b.sign, b.exponent, b.significand, 0);
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) std::swap(a, b);
    const Wide large = Wide{a.significand} << 63;
    const Wide small = ShiftRightJam(Wide{b.significand} << 63, a.exponent - b.exponent);
    const Wide sum = a.sign == b.sign ? large + small : large - small;
    if (sum == 0) return Zero(false);
    return NormalizeRoundPack(a.sign, a.exponent + 1, sum);
}

// The sum of the larger magnitude and the smaller one shifted right by 0..63 places, in
// two words: high = large + (small >> distance), low the bits shifted out, exact. A
// carry out of the high word moves everything one place right, the lost bit kept as
// a sticky bit.
[[gnu::always_inline]] inline Value AddMagnitudes(bool sign, std::int32_t exponent, std::uint64_t large,
                                                  std::uint64_t small, int distance) {
    const std::uint64_t low = (small << (63 - distance)) << 1;
    const std::uint64_t high = large + (small >> distance);
    const bool carry = high < large;
    const std::uint64_t significand = carry ? (high >> 1) | kExtendedIntegerBit : high;
    const std::uint64_t extra = carry ? (high << 63) | (low >> 1) | (low & 1) : low;
    return RoundPack(sign, exponent + (carry ? 1 : 0), significand, extra);
}

// The difference of the larger magnitude and the smaller one shifted right by 0..63
// places, exact in two words. From two places apart on, the difference keeps its top
// bit at 63 or 62; closer operands may cancel any number of leading bits, and equal
// ones give +0.
[[gnu::always_inline]] inline Value SubtractMagnitudes(bool sign, std::int32_t exponent, std::uint64_t large,
                                                       std::uint64_t small, int distance) {
    const std::uint64_t shiftedOut = (small << (63 - distance)) << 1;
    const std::uint64_t low = 0 - shiftedOut;
    const std::uint64_t high = large - (small >> distance) - (shiftedOut != 0 ? 1 : 0);
    if (distance < 2) [[unlikely]] {
        if ((high | low) == 0) return Zero(false);
        return NormalizeRoundPack(sign, exponent, Join(high, low));
    }
    const bool top = (high >> 63) != 0;
    const std::uint64_t significand = top ? high : (high << 1) | (low >> 63);
    return RoundPack(sign, exponent - (top ? 0 : 1), significand, top ? low : low << 1);
}

// The sum of normal operands, the larger magnitude first.
[[gnu::always_inline]] inline Value AddOrdered(bool signLarge, std::int32_t exponentLarge, std::uint64_t large,
                                               bool signSmall, std::int32_t exponentSmall, std::uint64_t small) {
    const std::int32_t distance = exponentLarge - exponentSmall;
    if (distance > kExactAlignment) [[unlikely]]
        return AddUnpacked({signLarge, exponentLarge, large}, {signSmall, exponentSmall, small});
    if (signLarge == signSmall) return AddMagnitudes(signLarge, exponentLarge, large, small, distance);
    return SubtractMagnitudes(signLarge, exponentLarge, large, small, distance);
}

// Two normal operands. Which is the larger is a branch: at each of the program's sums
// it goes the same way nearly every time.
[[gnu::always_inline]] inline Value AddNormal(Value a, Value b, bool flipB) {
    const bool signA = a.sign;
    const bool signB = b.sign != flipB;
    const std::int32_t exponentA = a.exponent;
    const std::int32_t exponentB = b.exponent;
    if (Join(static_cast<std::uint64_t>(exponentA), a.significand) <
        Join(static_cast<std::uint64_t>(exponentB), b.significand))
        return AddOrdered(signB, exponentB, b.significand, signA, exponentA, a.significand);
    return AddOrdered(signA, exponentA, a.significand, signB, exponentB, b.significand);
}

[[gnu::noinline]] inline Extended AddSpecial(Extended a, Extended b, bool subtract) {
    Extended result;
    if (SpecialOperands(a, b, &result)) return result;
    const bool signB = SignBit(b) != subtract;
    if (IsInfinity(a) || IsInfinity(b)) {
        NoteDenormals(a, b);
        if (IsInfinity(a) && IsInfinity(b) && SignBit(a) != signB) return InvalidResult();
        return IsInfinity(a) ? a : Infinity(signB);
    }
    NoteDenormals(a, b);
    Unpacked ub = Unpack(b);
    ub.sign = signB;
    return AddUnpacked(Unpack(a), ub);
}

[[gnu::always_inline]] inline Value Add(Value a, Value b) {
    if (!BothNormal(a, b)) [[unlikely]]
        return AddSpecial(a, b, false);
    return AddNormal(a, b, false);
}

[[gnu::always_inline]] inline Value Subtract(Value a, Value b) {
    if (!BothNormal(a, b)) [[unlikely]]
        return AddSpecial(a, b, true);
    return AddNormal(a, b, true);
}

}  // namespace circle::soft
