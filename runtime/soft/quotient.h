// The exact 64-bit quotient of a 128-bit dividend by a 64-bit divisor, without a
// division instruction of 128 bits.
#pragma once

#include <cstdint>

#include "runtime/soft/wide.h"

namespace circle::soft {

// A divisor in [2^63, 2^64) with its reciprocal as a double, the start of every
// quotient estimate.
struct Divisor {
    std::uint64_t value;
    double reciprocal;

    [[gnu::always_inline]] explicit Divisor(std::uint64_t divisor)
        : value(divisor), reciprocal(1.0 / static_cast<double>(divisor)) {}
};

inline constexpr double kTwoTo64 = 0x1p64;
inline constexpr int kResidualShift = 14;  // a residual of up to 2^77 fits an int64 after it

// floor(dividend / divisor) and the remainder, for a quotient below 2^64. The double
// estimate is good to 2^12 units, one step on its exact residual to one unit, and the
// exact remainder then fixes the last unit; the estimates only save work, they decide
// nothing.
[[gnu::always_inline]] inline std::uint64_t Quotient(Wide dividend, const Divisor& divisor, std::uint64_t* remainder) {
    const double top = static_cast<double>(High(dividend)) * kTwoTo64 + static_cast<double>(Low(dividend));
    const double first = top * divisor.reciprocal;
    const std::uint64_t estimate = first >= kTwoTo64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(first);
    const auto residual = static_cast<SignedWide>(dividend - Product(estimate, divisor.value));
    const double step = static_cast<double>(static_cast<std::int64_t>(residual >> kResidualShift)) *
                        (divisor.reciprocal * (1 << kResidualShift));
    std::uint64_t quotient = estimate + static_cast<std::uint64_t>(static_cast<std::int64_t>(step));
    auto rest = static_cast<SignedWide>(dividend - Product(quotient, divisor.value));
    while (rest < 0) [[unlikely]] {
            --quotient;
            rest += divisor.value;
        }
    while (rest >= static_cast<SignedWide>(divisor.value)) [[unlikely]] {
            ++quotient;
            rest -= divisor.value;
        }
    *remainder = static_cast<std::uint64_t>(rest);
    return quotient;
}

}  // namespace circle::soft
