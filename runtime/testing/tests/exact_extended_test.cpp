// The exact helper that states expected values: checked against constants whose bits
// are known, and against the product's table of powers of ten.
#include "runtime/testing/exact_extended/exact_extended.h"

#include <gtest/gtest.h>

#include "runtime/arithmetic/scale_by_power_of_ten.h"

namespace circle {
namespace {

using testing::BigUnsigned;
using testing::NearestExtended;

TEST(ExactExtended, RoundsDecimalsToTheKnownExtendedBits) {
    EXPECT_EQ(NearestExtended("0.01"), (Extended{0xA3D70A3D70A3D70AULL, 0x3FF8}));
    EXPECT_EQ(NearestExtended("6.28"), (Extended{0xC8F5C28F5C28F5C3ULL, 0x4001}));
    EXPECT_EQ(NearestExtended("10000"), (Extended{0x9C40000000000000ULL, 0x400C}));
    EXPECT_EQ(NearestExtended("-2.5"), (Extended{0xA000000000000000ULL, 0xC000}));
    EXPECT_EQ(NearestExtended("1e18"), (Extended{0xDE0B6B3A76400000ULL, 0x403A}));
    EXPECT_EQ(NearestExtended("-0"), (Extended{0, 0x8000}));
    // pi to 40 digits
    EXPECT_EQ(NearestExtended("3.141592653589793238462643383279502884197"), (Extended{0xC90FDAA22168C235ULL, 0x4000}));
}

TEST(ExactExtended, TiesGoToEven) {
    // 2^64 + 1 lies halfway between 2^64 and 2^64 + 2: even is 2^64.
    BigUnsigned tie(1);
    tie = tie.Shifted(64);
    tie.AddSmall(1);
    EXPECT_EQ(NearestExtended(tie, BigUnsigned(1)), (Extended{kExtendedIntegerBit, 0x403F}));
    tie.AddSmall(2);  // 2^64 + 3: halfway between 2^64 + 2 (odd last bit) and 2^64 + 4
    EXPECT_EQ(NearestExtended(tie, BigUnsigned(1)), (Extended{kExtendedIntegerBit | 2, 0x403F}));
}

TEST(ExactExtended, ExactOfGivesBackTheValue) {
    const Extended x{0xC90FDAA22168C235ULL, 0x4000};
    const testing::ExactValue v = testing::ExactOf(x);
    EXPECT_EQ(NearestExtended(v.numerator, v.denominator, v.negative), x);
}

// Each entry of the table is the extended value nearest to 10^(8 * 2^i).
TEST(ScaleByPowerOfTen, TableHoldsTheNearestExtendedPowers) {
    for (int i = 0; i <= kLargestPowerIndex; ++i) {
        const unsigned k = 8U << i;
        EXPECT_EQ(kLargePowersOfTen[i], NearestExtended(BigUnsigned::PowerOfTen(k), BigUnsigned(1))) << "10^" << k;
    }
}

}  // namespace
}  // namespace circle
