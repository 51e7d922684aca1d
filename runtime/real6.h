// The six-byte real: the storage format of every real variable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/extended.h"

namespace circle {

// Bytes in memory order: byte 0 the exponent biased by 129 (0 means zero), bytes 1..5
// a 39-bit fraction below a hidden leading 1, least significant byte first, and the sign
// in bit 7 of byte 5.
//   0       00 00 00 00 00 00      1     81 00 00 00 00 00     -1  81 00 00 00 00 80
//   0.5     80 00 00 00 00 00      1000  8A 00 00 00 00 7A
//   10000   8E 00 00 00 40 1C      -32768 90 00 00 00 00 80
//   largest FF FF FF FF FF 7F  ((2 - 2^-39) * 2^126)   smallest 01 00 00 00 00 00 (2^-128)
struct Real6 {
    std::array<std::uint8_t, 6> bytes;

    friend constexpr bool operator==(const Real6&, const Real6&) = default;
};

inline constexpr Real6 kReal6Zero{{0, 0, 0, 0, 0, 0}};
inline constexpr int kReal6Bias = 129;
// Extended exponent of a Real6 exponent E is E + 16254.
inline constexpr int kReal6ToExtendedBias = kExtendedExponentBias - kReal6Bias;
inline constexpr int kReal6FractionBits = 39;
inline constexpr std::uint8_t kReal6SignBit = 0x80;
inline constexpr int kReal6ExponentLimit = 256;

// The conversions are inline: every load and store of a real variable goes through them.
namespace real6_detail {

inline constexpr int kExtendedSignificandBits = 64;
// Bits 63..24 of the extended significand are the 40 Real6 significand bits.
inline constexpr int kDroppedBits = kExtendedSignificandBits - (kReal6FractionBits + 1);
inline constexpr std::uint64_t kRoundingBit = std::uint64_t{1} << (kDroppedBits - 1);
inline constexpr std::uint64_t kReal6Carry = std::uint64_t{1} << (kReal6FractionBits + 1);
inline constexpr std::uint64_t kReal6HiddenBit = std::uint64_t{1} << kReal6FractionBits;
inline constexpr std::uint64_t kFractionMask = kReal6HiddenBit - 1;

inline std::uint64_t FractionOf(Real6 r) {
    std::uint64_t fraction = r.bytes[5] & ~kReal6SignBit;
    for (std::size_t i = 4; i >= 1; --i) fraction = (fraction << 8) | r.bytes[i];
    return fraction;
}

inline Real6 Pack(int exponent, std::uint64_t fraction, bool negative) {
    Real6 r{};
    r.bytes[0] = static_cast<std::uint8_t>(exponent);
    for (std::size_t i = 1; i <= 5; ++i) {
        r.bytes[i] = static_cast<std::uint8_t>(fraction);
        fraction >>= 8;
    }
    if (negative) r.bytes[5] |= kReal6SignBit;
    return r;
}

}  // namespace real6_detail

// The exact extended value of r.
inline Extended Real6ToExtended(Real6 r) {
    using namespace real6_detail;
    if (r.bytes[0] == 0) return Extended{0, 0};
    const std::uint64_t significand = (kReal6HiddenBit | FractionOf(r)) << kDroppedBits;
    const auto exponent = static_cast<std::uint16_t>(r.bytes[0] + kReal6ToExtendedBias);
    return Extended{significand,
                    static_cast<std::uint16_t>(exponent | ((r.bytes[5] & kReal6SignBit) ? kExtendedSignBit : 0))};
}

// Rounds x to the precision of a Real6, giving the extended value that the Real6 holds:
// 40 significant bits, to nearest with ties away from zero decided by bit 23 of the
// significand alone; magnitudes below 2^-128 (and -0) become +0. Returns false, leaving
// *rounded untouched, when the magnitude is too large (2^127 - 2^86 and above,
// infinities and NaNs).
inline bool RoundToReal6(Extended x, Extended* rounded) {
    using namespace real6_detail;
    int exponent = static_cast<int>(ExponentField(x)) - kReal6ToExtendedBias;
    if (exponent <= 0) {
        *rounded = Extended{0, 0};
        return true;
    }
    if (exponent >= kReal6ExponentLimit) return false;
    std::uint64_t t = x.significand >> kDroppedBits;
    if (x.significand & kRoundingBit) ++t;
    if (t == kReal6Carry) {
        t = kReal6HiddenBit;
        ++exponent;
        if (exponent == kReal6ExponentLimit) return false;
    }
    *rounded = Extended{t << kDroppedBits, static_cast<std::uint16_t>((exponent + kReal6ToExtendedBias) |
                                                                      (x.signExponent & kExtendedSignBit))};
    return true;
}

// The Real6 holding x rounded as RoundToReal6 does; false when it is too large.
inline bool ExtendedToReal6(Extended x, Real6* out) {
    using namespace real6_detail;
    Extended rounded;
    if (!RoundToReal6(x, &rounded)) return false;
    const int exponent = ExponentField(rounded) == 0 ? 0 : ExponentField(rounded) - kReal6ToExtendedBias;
    *out = exponent == 0 ? kReal6Zero
                         : Pack(exponent, (rounded.significand >> kDroppedBits) & kFractionMask, SignBit(rounded));
    return true;
}

// The exact Real6 of a 32-bit integer.
inline Real6 IntToReal6(std::int32_t v) {
    using namespace real6_detail;
    if (v == 0) return kReal6Zero;
    const std::uint32_t a = v < 0 ? 0U - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    const int k = 31 - __builtin_clz(a);
    const std::uint64_t below = a & ((std::uint64_t{1} << k) - 1);
    return Pack(kReal6Bias + k, below << (kReal6FractionBits - k), v < 0);
}

}  // namespace circle
