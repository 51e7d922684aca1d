// Scaling an extended value by a power of ten, as FormatReal needs it.
#pragma once

#include <cstdint>

#include "runtime/extended/extended.h"

namespace circle {

// 10^0 .. 10^7, exact.
inline constexpr std::int32_t kSmallPowersOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// 10^(8 * 2^i) for i = 0..9, each the extended value nearest to it (10^8 and 10^16
// exact).
inline constexpr Extended kLargePowersOfTen[10] = {
    {0xBEBC200000000000ULL, 0x4019},  // 10^8
    {0x8E1BC9BF04000000ULL, 0x4034},  // 10^16
    {0x9DC5ADA82B70B59EULL, 0x4069},  // 10^32
    {0xC2781F49FFCFA6D5ULL, 0x40D3},  // 10^64
    {0x93BA47C980E98CE0ULL, 0x41A8},  // 10^128
    {0xAA7EEBFB9DF9DE8EULL, 0x4351},  // 10^256
    {0xE319A0AEA60E91C7ULL, 0x46A3},  // 10^512
    {0xC976758681750C17ULL, 0x4D48},  // 10^1024
    {0x9E8B3B5DC53D5DE5ULL, 0x5A92},  // 10^2048
    {0xC46052028A20979BULL, 0x7525},  // 10^4096
};
inline constexpr int kLargestPowerIndex = 9;
inline constexpr int kLargestPower = 4096;

// y * 10^k: beyond +-4096 one step by the 10^4096 entry, then 10^(|k| mod 8) times the
// table entries of the bits of |k| / 8, each product rounded, and one rounded
// multiplication or division of y by that.
template <class Unit>
typename Unit::Value ScaleByPowerOfTen(typename Unit::Value y, int k) {
    const auto largest = Unit::FromBits(kLargePowersOfTen[kLargestPowerIndex]);
    if (k > kLargestPower) {
        y = Unit::Multiply(y, largest);
        k -= kLargestPower;
    } else if (k < -kLargestPower) {
        y = Unit::Divide(y, largest);
        k += kLargestPower;
    }
    if (k == 0) return y;
    const int magnitude = k < 0 ? -k : k;
    auto power = Unit::FromInt32(kSmallPowersOfTen[magnitude % 8]);
    for (int i = 0; i <= kLargestPowerIndex; ++i)
        if ((magnitude / 8) & (1 << i)) power = Unit::Multiply(power, Unit::FromBits(kLargePowersOfTen[i]));
    return k > 0 ? Unit::Multiply(y, power) : Unit::Divide(y, power);
}

}  // namespace circle
