/*
 * Converts six-byte reals to and from the extended format, and 32-bit integers to six-byte reals.
 * Loads and integer conversions are exact; only ExtendedToReal6 rounds, and it returns false
 * without writing *out when the magnitude is too large. Nonzero results are built by Pack, which
 * needs an exponent in 1..255 and a fraction with its hidden leading 1 already removed.
 */
#include "runtime/real6.h"

#include <cstddef>

namespace circle {
namespace {

constexpr int kExtendedSignificandBits = 64;
// Bits 63..24 of the extended significand are the 40 Real6 significand bits.
constexpr int kDroppedBits = kExtendedSignificandBits - (kReal6FractionBits + 1);
constexpr std::uint64_t kRoundingBit = std::uint64_t{1} << (kDroppedBits - 1);
constexpr std::uint64_t kReal6Carry = std::uint64_t{1} << (kReal6FractionBits + 1);
constexpr std::uint64_t kReal6HiddenBit = std::uint64_t{1} << kReal6FractionBits;
constexpr std::uint64_t kFractionMask = kReal6HiddenBit - 1;

std::uint64_t FractionOf(Real6 r) {
    std::uint64_t fraction = r.bytes[5] & ~kReal6SignBit;
    for (std::size_t i = 4; i >= 1; --i) fraction = (fraction << 8) | r.bytes[i];
    return fraction;
}

Real6 Pack(int exponent, std::uint64_t fraction, bool negative) {
    Real6 r{};
    r.bytes[0] = static_cast<std::uint8_t>(exponent);
    for (std::size_t i = 1; i <= 5; ++i) {
        r.bytes[i] = static_cast<std::uint8_t>(fraction);
        fraction >>= 8;
    }
    if (negative) r.bytes[5] |= kReal6SignBit;
    return r;
}

}  // namespace

Extended Real6ToExtended(Real6 r) {
    if (r.bytes[0] == 0) return Extended{0, 0};
    const std::uint64_t significand = (kReal6HiddenBit | FractionOf(r)) << kDroppedBits;
    const auto exponent = static_cast<std::uint16_t>(r.bytes[0] + kReal6ToExtendedBias);
    return Extended{significand,
                    static_cast<std::uint16_t>(exponent | ((r.bytes[5] & kReal6SignBit) ? kExtendedSignBit : 0))};
}

bool ExtendedToReal6(Extended x, Real6* out) {
    int exponent = static_cast<int>(ExponentField(x)) - kReal6ToExtendedBias;
    if (exponent <= 0) {
        *out = kReal6Zero;
        return true;
    }
    if (exponent >= kReal6ExponentLimit) return false;
    std::uint64_t t = x.significand >> kDroppedBits;
    if (x.significand & kRoundingBit) ++t;
    // Rounding up forty 1 bits gives 2^40, which no longer fits: 2 - 2^-40 becomes exponent 0x82
    // with fraction 0.
    if (t == kReal6Carry) {
        t = kReal6HiddenBit;
        ++exponent;
        if (exponent == kReal6ExponentLimit) return false;
    }
    *out = Pack(exponent, t & kFractionMask, SignBit(x));
    return true;
}

Real6 IntToReal6(std::int32_t v) {
    if (v == 0) return kReal6Zero;
    // Negating as unsigned keeps -2^31 from overflowing.
    const std::uint32_t a = v < 0 ? 0U - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    // The count is undefined for 0, so the zero return must come first.
    const int k = 31 - __builtin_clz(a);
    const std::uint64_t below = a & ((std::uint64_t{1} << k) - 1);
    // For 5, k is 2 and below is 1: exponent 0x83, fraction 2^37, so byte 5 is 0x20.
    return Pack(kReal6Bias + k, below << (kReal6FractionBits - k), v < 0);
}

}  // namespace circle
