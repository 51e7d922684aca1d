// The fixed-point logarithm that places every radius on the picture's axis.
#include <gtest/gtest.h>

#include <cmath>

#include "trace/picture.h"

namespace circle {
namespace {

constexpr double kUnit = 4294967296.0;  // 2^32: the logarithm's fraction bits

TEST(Log2Fixed, IsExactOnPowersOfTwo) {
    for (int k = 0; k < 63; ++k) EXPECT_EQ(Log2Fixed(std::uint64_t{1} << k), std::int64_t{k} << 32) << k;
}

TEST(Log2Fixed, IsCloseElsewhere) {
    for (const std::uint64_t v : {3ULL, 5ULL, 10ULL, 625ULL, 10000ULL, 1048575ULL, 0xFFFFFFFFFFULL})
        EXPECT_NEAR(static_cast<double>(Log2Fixed(v)) / kUnit, std::log2(static_cast<double>(v)), 1e-8) << v;
}

TEST(Log2OfReal6, TakesTheExponentIntoAccount) {
    EXPECT_EQ(Log2OfReal6(IntToReal6(1)), 0);
    EXPECT_EQ(Log2OfReal6(IntToReal6(4096)), std::int64_t{12} << 32);
    EXPECT_NEAR(static_cast<double>(Log2OfReal6(IntToReal6(10000))) / kUnit, std::log2(10000.0), 1e-8);
}

}  // namespace
}  // namespace circle
