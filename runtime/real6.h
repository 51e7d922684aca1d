// The six-byte real: the storage format of every real variable.
#pragma once

#include <array>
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

// The exact extended value of r.
Extended Real6ToExtended(Real6 r);

// Rounds x to a Real6: 40 significant bits, to nearest with ties away from zero decided
// by bit 23 of the significand alone; magnitudes below 2^-128 (and -0) become +0.
// Returns false, leaving *out untouched, when the magnitude is too large (2^127 - 2^86
// and above, infinities and NaNs).
bool ExtendedToReal6(Extended x, Real6* out);

// The exact Real6 of a 32-bit integer.
Real6 IntToReal6(std::int32_t v);

}  // namespace circle
