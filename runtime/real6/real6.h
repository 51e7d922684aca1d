// The six-byte real: the storage format of every real variable.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/extended/extended.h"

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

namespace real6_detail {

inline constexpr int kExtendedSignificandBits = 64;
// Bits 63..24 of the extended significand are the 40 Real6 significand bits.
inline constexpr int kDroppedBits = kExtendedSignificandBits - (kReal6FractionBits + 1);
inline constexpr std::uint64_t kRoundingBit = std::uint64_t{1} << (kDroppedBits - 1);
inline constexpr std::uint64_t kKeptBits = ~((std::uint64_t{1} << kDroppedBits) - 1);
inline constexpr std::uint64_t kReal6HiddenBit = std::uint64_t{1} << kReal6FractionBits;
inline constexpr std::uint64_t kFractionMask = kReal6HiddenBit - 1;

// The six bytes as one number: byte 0 in bits 7..0, byte 5 in bits 47..40. Moved as a
// 4-byte and a 2-byte part, the sizes in which the compiler stores a Real6, so that a
// load right after a store is served from the store.
[[gnu::always_inline]] inline std::uint64_t BitsOf(Real6 r) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t low = 0;
        std::uint16_t high = 0;
        std::memcpy(&low, r.bytes.data(), sizeof low);
        std::memcpy(&high, r.bytes.data() + sizeof low, sizeof high);
        return low | (std::uint64_t{high} << 32);
    } else {
        std::uint64_t bits = 0;
        for (int i = 5; i >= 0; --i) bits = (bits << 8) | r.bytes[static_cast<std::size_t>(i)];
        return bits;
    }
}

[[gnu::always_inline]] inline Real6 FromBitsOf(std::uint64_t bits) {
    Real6 r;
    if constexpr (std::endian::native == std::endian::little) {
        const auto low = static_cast<std::uint32_t>(bits);
        const auto high = static_cast<std::uint16_t>(bits >> 32);
        std::memcpy(r.bytes.data(), &low, sizeof low);
        std::memcpy(r.bytes.data() + sizeof low, &high, sizeof high);
    } else {
        for (auto& byte : r.bytes) {
            byte = static_cast<std::uint8_t>(bits);
            bits >>= 8;
        }
    }
    return r;
}

inline constexpr int kFractionShift = 8;
inline constexpr std::uint64_t kSignBitOfBits = std::uint64_t{kReal6SignBit} << 40;

[[gnu::always_inline]] inline Real6 Pack(int exponent, std::uint64_t fraction, bool negative) {
    return FromBitsOf(static_cast<std::uint64_t>(exponent) | (fraction << kFractionShift) |
                      (negative ? kSignBitOfBits : 0));
}

}  // namespace real6_detail

// The exact extended value of r.
[[gnu::always_inline]] inline Extended Real6ToExtended(Real6 r) {
    const std::uint64_t bits = real6_detail::BitsOf(r);
    const auto exponent = static_cast<std::uint16_t>(bits & 0xFF);
    if (exponent == 0) return Extended{0, 0};
    const std::uint64_t fraction = (bits & ~real6_detail::kSignBitOfBits) >> real6_detail::kFractionShift;
    const std::uint64_t significand = (real6_detail::kReal6HiddenBit | fraction) << real6_detail::kDroppedBits;
    const bool negative = (bits & real6_detail::kSignBitOfBits) != 0;
    return Extended{significand,
                    static_cast<std::uint16_t>((exponent + kReal6ToExtendedBias) | (negative ? kExtendedSignBit : 0))};
}

// The rounding of RoundToReal6 on the exponent field and significand of a value, in
// place: false when the magnitude is too large; both 0 when it falls below the smallest
// Real6 (and when it is too large); otherwise the significand rounded, and 2^63 of the
// next binade when it carried out.
[[gnu::always_inline]] inline bool RoundReal6Fields(std::int32_t& exponentField, std::uint64_t& significand) {
    using namespace real6_detail;
    const int exponent = exponentField - kReal6ToExtendedBias;
    if (static_cast<unsigned>(exponent - 1) >= static_cast<unsigned>(kReal6ExponentLimit - 1)) [[unlikely]] {
        exponentField = 0;
        significand = 0;
        return exponent < kReal6ExponentLimit;
    }
    // The rounding bit added in (which way it goes is as good as random, so no branch on
    // it) and the dropped bits cleared. A carry out of the significand moves the value
    // to the next binade.
    const std::uint64_t sum = significand + kRoundingBit;
    if (sum < significand) [[unlikely]] {
        if (exponent + 1 == kReal6ExponentLimit) {
            exponentField = 0;
            significand = 0;
            return false;
        }
        ++exponentField;
        significand = kExtendedIntegerBit;
        return true;
    }
    significand = sum & kKeptBits;
    return true;
}

// Rounds x to the precision of a Real6, giving the extended value that the Real6 holds:
// 40 significant bits, to nearest with ties away from zero decided by bit 23 of the
// significand alone; magnitudes below 2^-128 (and -0) become +0. Returns false, leaving
// *rounded untouched, when the magnitude is too large (2^127 - 2^86 and above,
// infinities and NaNs).
[[gnu::always_inline]] inline bool RoundToReal6(Extended x, Extended* rounded) {
    std::int32_t exponentField = ExponentField(x);
    std::uint64_t significand = x.significand;
    if (!RoundReal6Fields(exponentField, significand)) return false;
    if (exponentField == 0) {
        *rounded = Extended{0, 0};
        return true;
    }
    *rounded = Extended{significand, static_cast<std::uint16_t>(exponentField | (x.signExponent & kExtendedSignBit))};
    return true;
}

// The Real6 holding x rounded as RoundToReal6 does; false when it is too large.
[[gnu::always_inline]] inline bool ExtendedToReal6(Extended x, Real6* out) {
    using namespace real6_detail;
    Extended rounded;
    if (!RoundToReal6(x, &rounded)) return false;
    if (ExponentField(rounded) == 0) {
        *out = kReal6Zero;
        return true;
    }
    *out = Pack(ExponentField(rounded) - kReal6ToExtendedBias, (rounded.significand >> kDroppedBits) & kFractionMask,
                SignBit(rounded));
    return true;
}

// The exact Real6 of a 32-bit integer.
inline Real6 IntToReal6(std::int32_t v) {
    if (v == 0) return kReal6Zero;
    const std::uint32_t a = v < 0 ? 0U - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    const int k = 31 - std::countl_zero(a);
    const std::uint64_t below = a & ((std::uint64_t{1} << k) - 1);
    return real6_detail::Pack(kReal6Bias + k, below << (kReal6FractionBits - k), v < 0);
}

}  // namespace circle
