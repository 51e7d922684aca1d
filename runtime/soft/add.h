// Addition and subtraction of the software unit.
#pragma once

#include <utility>

#include "runtime/soft/operands.h"
#include "runtime/soft/round_pack.h"
#include "runtime/soft/wide.h"

namespace circle::soft {

// The largest exponent difference at which the smaller significand, shifted right
// within two words, loses no bits: the fast path's limit.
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

// The larger operand's exponent field on the fast path: magnitudes from 2^-8128 up to
// 2^8193, well inside the normal range. A carry and a rounding add at most one to it
// (not both: a sum that carried, at most 2^65 - 2 units, rounds below 2^65), and a
// difference loses at most 63 leading places (more cancel only into a zero high word,
// which takes NormalizeRoundPack), so no result leaves the normal range; 64 to
// kMaxExponent - 2 would do, and GCC's code for this range is a little shorter. All
// other operands take AddSpecial.
inline constexpr std::int32_t kFastLowest = 0x2000 + kExactAlignment;
inline constexpr std::int32_t kFastHighest = 0x5FFF;

// The rounding of a fast-path sum or difference: as RoundPackNormal, with the sign in
// its place in the sign-and-exponent word and no exponent to check (see kFastLowest).
[[gnu::always_inline]] inline Extended RoundPackSum(std::uint16_t sign, std::int32_t exponent,
                                                    std::uint64_t significand, std::uint64_t extra) {
    // Inexact when any bit of extra is set: a flag set without a branch, since whether a
    // result is exact is as good as random.
    Raise(static_cast<std::uint8_t>(((extra | (0 - extra)) >> 63) * kFlagInexact));
    // To nearest, ties to even: up when extra is above one half, or at it with an odd
    // significand. Rounding up all ones gives 2^64: the next binade's smallest value.
    significand += extra > kHalf - (significand & 1) ? 1 : 0;
    if (significand == 0) [[unlikely]] {
        significand = kExtendedIntegerBit;
        ++exponent;
    }
    return {significand, static_cast<std::uint16_t>(sign | exponent)};
}

// The high word of high:low shifted left, and the low word of high:low shifted right,
// by 0..63 places: one double shift on x86-64, where GCC would otherwise test for
// counts of 64 and more, which these never are.
[[gnu::always_inline]] inline std::uint64_t ShiftLeftHigh(std::uint64_t high, std::uint64_t low, int count) {
#if defined(__x86_64__)
    asm("shldq %%cl, %[low], %[high]" : [high] "+r"(high) : [low] "r"(low), "c"(count) : "cc");
    return high;
#else
    return (high << count) | ((low >> (63 - count)) >> 1);
#endif
}
[[gnu::always_inline]] inline std::uint64_t ShiftRightLow(std::uint64_t high, std::uint64_t low, int count) {
#if defined(__x86_64__)
    asm("shrdq %%cl, %[high], %[low]" : [low] "+r"(low) : [high] "r"(high), "c"(count) : "cc");
    return low;
#else
    return (low >> count) | ((high << (63 - count)) << 1);
#endif
}

struct Words {
    std::uint64_t high;
    std::uint64_t low;
};

// high:0 - subtrahend, for high:0 above the subtrahend: a negation and a subtraction
// with borrow on x86-64, where GCC would branch on the borrow or pass the words through
// memory as a 128-bit value.
[[gnu::always_inline]] inline Words SubtractFromHigh(std::uint64_t high, Words subtrahend) {
#if defined(__x86_64__)
    std::uint64_t low = subtrahend.low;
    asm("negq %[low]\n\tsbbq %[subtrahend], %[high]"
        : [high] "+r"(high), [low] "+r"(low)
        : [subtrahend] "r"(subtrahend.high)
        : "cc");
    return {high, low};
#else
    const Wide difference = Join(high, 0) - Join(subtrahend.high, subtrahend.low);
    return {High(difference), Low(difference)};
#endif
}

// The larger magnitude and the smaller one are added or subtracted with their top bits
// at bit 127 of two words, the smaller shifted right by 0..63 places: exact.

// large + small: a carry out of the top bit moves the sum one place right; the bit
// shifted out is zero, since the low word's lowest bit always is.
[[gnu::always_inline]] inline Extended AddAligned(std::uint16_t sign, std::int32_t exponent, std::uint64_t large,
                                                  std::uint64_t smallHigh, std::uint64_t smallLow) {
    std::uint64_t high;
    const int carry = __builtin_add_overflow(large, smallHigh, &high) ? 1 : 0;
    const std::uint64_t extra = ShiftRightLow(high, smallLow, carry);
    // The carry itself shifted in at the top.
    const std::uint64_t significand = ShiftRightLow(static_cast<std::uint64_t>(carry), high, carry);
    return RoundPackSum(sign, exponent + carry, significand, extra);
}

// large - small, never negative, normalised by its count of leading zeros: one or none
// from two places apart on, any number for closer operands. Equal magnitudes give +0.
[[gnu::always_inline]] inline Extended SubtractAligned(std::uint16_t sign, std::int32_t exponent, std::uint64_t large,
                                                       std::uint64_t smallHigh, std::uint64_t smallLow) {
    const auto [high, low] = SubtractFromHigh(large, {smallHigh, smallLow});
    if (high == 0) [[unlikely]] {
        if (low == 0) return Zero(false);
        return NormalizeRoundPack(sign != 0, exponent, Join(high, low));
    }
    const int shift = std::countl_zero(high);
    return RoundPackSum(sign, exponent - shift, ShiftLeftHigh(high, low, shift), low << shift);
}

// Operands off the fast path: zeros, denormals, infinities, NaNs, unsupported encodings,
// and normal operands far apart or near the ends of the range.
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

// a + b, b's sign flipped by flipB (the sign bit or 0), the operands ordered by
// magnitude (exponent field, then significand) with masks rather than branches: which
// one is the larger is as good as random.
[[gnu::always_inline]] inline Extended AddSigned(Extended a, Extended b, std::uint16_t flipB) {
    const std::int32_t exponentA = ExponentField(a);
    const std::int32_t exponentB = ExponentField(b);
    // b is the larger when its exponent is, or on equal exponents its significand: the
    // sign of the exponent difference less the borrow of the significands' difference.
    const std::int64_t exponentDifference = exponentA - exponentB;
    const std::int64_t order = exponentDifference - (a.significand < b.significand ? 1 : 0);
    const std::int64_t swap = order >> 63;  // all ones when b is the larger, else 0
    const auto distance = static_cast<std::int32_t>((exponentDifference ^ swap) - swap);
    // The larger exponent: (A + B + |A - B|) / 2.
    const std::int32_t exponent = (exponentA + exponentB + distance) >> 1;
    // Both integer bits set, at most 63 places apart, and the larger exponent in range:
    // the smaller one is then normal too. Branches taken only off the fast path.
    if (((a.significand & b.significand) >> 63) == 0) [[unlikely]]
        return AddSpecial(a, b, flipB != 0);
    if (distance > kExactAlignment) [[unlikely]]
        return AddSpecial(a, b, flipB != 0);
    if (static_cast<std::uint32_t>(exponent - kFastLowest) > kFastHighest - kFastLowest) [[unlikely]]
        return AddSpecial(a, b, flipB != 0);
    const auto swapMask = static_cast<std::uint64_t>(swap);
    const std::uint64_t significandSwap = (a.significand ^ b.significand) & swapMask;
    const std::uint64_t large = a.significand ^ significandSwap;
    const std::uint64_t small = b.significand ^ significandSwap;
    // The smaller magnitude shifted right, in two words: nothing is lost.
    const std::uint64_t smallHigh = small >> distance;
    const std::uint64_t smallLow = ShiftRightLow(small, 0, distance);
    if (((a.signExponent ^ b.signExponent ^ flipB) & kExtendedSignBit) == 0)
        return AddAligned(a.signExponent & kExtendedSignBit, exponent, large, smallHigh, smallLow);
    // Signs differ: the larger magnitude's sign is a's, or b's (the other one) after a swap.
    const auto sign = static_cast<std::uint16_t>((a.signExponent ^ swap) & kExtendedSignBit);
    return SubtractAligned(sign, exponent, large, smallHigh, smallLow);
}

[[gnu::always_inline]] inline Extended Add(Extended a, Extended b) { return AddSigned(a, b, 0); }

[[gnu::always_inline]] inline Extended Subtract(Extended a, Extended b) { return AddSigned(a, b, kExtendedSignBit); }

}  // namespace circle::soft
