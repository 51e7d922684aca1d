// The software unit's division and square root on any processor: both operations'
// significands and inexact flags against exact integer references, on random operands
// and on the hard cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/soft/tests/hard_cases.h"

namespace circle {
namespace {

using soft::Wide;
using testing::HardDivisions;
using testing::HardRoots;
using testing::kAllOnes;
using testing::kThreeQuarters;
using testing::kTopBit;

constexpr int kRandomCases = 100000;
constexpr std::uint16_t kOne = kExtendedExponentBias;

// The significand of the rounded quotient a * 2^(63 or 64) / d and whether it is exact.
struct Rounded {
    std::uint64_t significand;
    bool exact;
};

Rounded RoundedQuotient(std::uint64_t a, std::uint64_t d) {
    const Wide dividend = Wide{a} << (a >= d ? 63 : 64);
    auto quotient = static_cast<std::uint64_t>(dividend / d);
    const auto remainder = static_cast<std::uint64_t>(dividend % d);
    const std::uint64_t rest = d - remainder;
    if (remainder > rest || (remainder == rest && (quotient & 1) != 0)) ++quotient;
    return {quotient, remainder == 0};
}

void ExpectQuotient(std::uint64_t a, std::uint64_t d) {
    const Rounded expected = RoundedQuotient(a, d);
    SoftUnit::ClearFlags();
    const Extended got = SoftUnit::Divide(Extended{a, kOne}, Extended{d, kOne});
    ASSERT_EQ(got.significand, expected.significand) << std::hex << a << " / " << d;
    ASSERT_EQ((SoftUnit::Flags(got) & kFlagInexact) == 0, expected.exact) << std::hex << a << " / " << d;
}

TEST(DivideSignificands, AreTheRoundedQuotientsOfTheHardCasesBothWays) {
    for (const auto& [a, d] : HardDivisions()) {
        ExpectQuotient(a, d);
        ExpectQuotient(d, a);
    }
}

TEST(DivideSignificands, AreTheRoundedQuotientsOfRandomSignificands) {
    std::mt19937_64 random(3);
    for (int i = 0; i < kRandomCases; ++i) ExpectQuotient(random() | kTopBit, random() | kTopBit);
}

// Dividends whose scaled dividend leaves the remainder 1 or d - 1 for an odd divisor d:
// quotients just above an integer and just below one, inexact by the least there is.
TEST(DivideSignificands, AreInexactForTheSmallestAndLargestRemainders) {
    std::mt19937_64 random(7);
    int cases = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t d = random() | kTopBit | 1;
        for (const std::uint64_t remainder : {std::uint64_t{1}, d - 1}) {
            // a * 2^64 = a * (2^64 - d) and a * 2^63 modulo d.
            const auto below = static_cast<std::uint64_t>(Wide{remainder} * testing::InverseModulo(0 - d, d) % d);
            if (below >= kTopBit) {
                ExpectQuotient(below, d);
                ++cases;
            }
            const auto atLeast = static_cast<std::uint64_t>(Wide{remainder} * testing::InverseModulo(kTopBit, d) % d);
            if (atLeast <= kAllOnes - d) {
                ExpectQuotient(atLeast + d, d);
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 1000);
}

// An operand with a normal exponent but no integer bit (an unnormal) is invalid, on
// either side, whatever the other operand's integer bit.
TEST(DivideOperands, AnUnnormalOnEitherSideIsInvalid) {
    const Extended unnormal{kThreeQuarters >> 1, kOne};
    const Extended normal{kThreeQuarters, kOne};
    for (const auto& [a, b] :
         {std::pair{unnormal, normal}, std::pair{normal, unnormal}, std::pair{unnormal, unnormal}}) {
        SoftUnit::ClearFlags();
        const Extended got = SoftUnit::Divide(a, b);
        EXPECT_EQ(got, soft::kDefaultNaN) << std::hex << a.significand << " / " << b.significand;
        EXPECT_EQ(SoftUnit::Flags(got), kFlagInvalid) << std::hex << a.significand << " / " << b.significand;
    }
}

// floor(sqrt(n)), one bit at a time.
std::uint64_t IntegerRoot(Wide n) {
    Wide root = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const Wide trial = root | (Wide{1} << bit);
        if (trial * trial <= n) root = trial;
    }
    return static_cast<std::uint64_t>(root);
}

struct RootReference {
    Wide radicand;
    std::uint64_t root;  // rounded
    bool exact;
};

RootReference ReferenceRoot(testing::RootCase c) {
    const Wide radicand = Wide{c.significand} << (63 + c.odd);
    const std::uint64_t root = IntegerRoot(radicand);
    const Wide remainder = radicand - soft::Product(root, root);
    // (r + 1/2)^2 = r^2 + r + 1/4
    return {radicand, remainder > root ? root + 1 : root, remainder == 0};
}

void ExpectRoot(testing::RootCase c) {
    const RootReference expected = ReferenceRoot(c);
    SoftUnit::ClearFlags();
    // The unbiased exponent is odd or 0: the root's is 0.
    const Extended got = SoftUnit::SquareRoot(Extended{c.significand, static_cast<std::uint16_t>(kOne + c.odd)});
    ASSERT_EQ(got.significand, expected.root) << std::hex << c.significand << " odd " << c.odd;
    ASSERT_EQ((SoftUnit::Flags(got) & kFlagInexact) == 0, expected.exact)
        << std::hex << c.significand << " odd " << c.odd;
    ASSERT_EQ(got.signExponent, kOne) << std::hex << c.significand << " odd " << c.odd;
}

std::vector<testing::RootCase> HardAndRandomRoots() {
    std::vector<testing::RootCase> cases = HardRoots();
    std::mt19937_64 random(6);
    for (int i = 0; i < 1000; ++i) cases.push_back({random() | kTopBit, i % 2});
    return cases;
}

long double WideValue(soft::Wide x) {
    return std::ldexp(static_cast<long double>(soft::High(x)), 64) + static_cast<long double>(soft::Low(x));
}
long double SignedWideValue(soft::SignedWide x) {
    return x < 0 ? -WideValue(static_cast<soft::Wide>(-x)) : WideValue(static_cast<soft::Wide>(x));
}

// The estimate's root plus one half, in 2^-31 units from the rounded root r, against the
// exact value's, (sqrt(n) - r + 1/2) * 2^31 = ((n - r^2) / (sqrt(n) + r) + 1/2) * 2^31, in
// long double: it is at most 2^-7 units above and less than 1 + 2^-7 below.
TEST(SquareRootEstimate, IsWithinOneUnitOfTheRootPlusOneHalf) {
    int nearRoundingPoint = 0;
    for (const testing::RootCase c : HardAndRandomRoots()) {
        const RootReference expected = ReferenceRoot(c);
        const soft::RootEstimate estimate = soft::RoundedRootEstimate(c.significand, c.odd);
        const auto units = static_cast<long double>(static_cast<std::int64_t>(estimate.root - expected.root) *
                                                        (std::int64_t{1} << soft::kRootStepShift) +
                                                    static_cast<std::int64_t>(estimate.fraction));
        const long double remainder = SignedWideValue(
            static_cast<soft::SignedWide>(expected.radicand - soft::Product(expected.root, expected.root)));
        const long double exact =
            (remainder / (std::sqrt(WideValue(expected.radicand)) + static_cast<long double>(expected.root)) + 0.5L) *
            0x1p31L;
        EXPECT_LT(units, exact + 0x1p-6L) << std::hex << c.significand << " odd " << c.odd;
        EXPECT_GT(units, exact - 1 - 0x1p-6L) << std::hex << c.significand << " odd " << c.odd;
        if (exact < 4 || exact > 0x1p31L - 4) ++nearRoundingPoint;
    }
    EXPECT_GT(nearRoundingPoint, 0);  // the hard cases come that close
}

// Where the estimate's fraction is outside the window that takes the exact remainder, its
// root is the rounded root and the root is inexact; every exact root is in the window.
TEST(SquareRootEstimate, TakesTheRemainderForExactRootsAndIsRightWithoutIt) {
    int withRemainder = 0;
    for (const testing::RootCase c : HardAndRandomRoots()) {
        const RootReference expected = ReferenceRoot(c);
        const soft::RootEstimate estimate = soft::RoundedRootEstimate(c.significand, c.odd);
        if (soft::NeedsRemainder(estimate)) {
            ++withRemainder;
            continue;
        }
        EXPECT_EQ(estimate.root, expected.root) << std::hex << c.significand << " odd " << c.odd;
        EXPECT_FALSE(expected.exact) << std::hex << c.significand << " odd " << c.odd;
    }
    EXPECT_GT(withRemainder, 0);
}

TEST(SquareRootEstimate, WindowIsTwoUnitsEitherSideOfZeroAndOneHalf) {
    const std::uint64_t half = soft::kRootHalfUnits;
    for (const std::uint64_t f :
         {std::uint64_t{0}, std::uint64_t{1}, half - 2, half - 1, half, half + 1, 2 * half - 2, 2 * half - 1}) {
        EXPECT_TRUE(soft::NeedsRemainder({kTopBit, f})) << f;
    }
    for (const std::uint64_t f : {std::uint64_t{2}, half - 3, half + 2, 2 * half - 3}) {
        EXPECT_FALSE(soft::NeedsRemainder({kTopBit, f})) << f;
    }
}

TEST(SquareRootCorrected, MovesAnEstimateOffByOneOrTwoToTheRoundedRoot) {
    for (const testing::RootCase c : HardAndRandomRoots()) {
        const RootReference expected = ReferenceRoot(c);
        for (const std::uint64_t off : {expected.root - 2, expected.root - 1, expected.root + 1, expected.root + 2}) {
            if (off < kTopBit) continue;  // past the ends of the range of roots
            SoftUnit::ClearFlags();
            const Extended got = soft::SquareRootCorrected(kOne, expected.radicand, off);
            ASSERT_EQ(got.significand, expected.root) << std::hex << c.significand << " from " << off;
            ASSERT_EQ((SoftUnit::Flags(got) & kFlagInexact) == 0, expected.exact) << std::hex << c.significand;
        }
    }
}

TEST(SquareRootSignificands, AreTheRoundedRootsOfTheHardCases) {
    for (const testing::RootCase c : HardRoots()) ExpectRoot(c);
}

TEST(SquareRootSignificands, AreTheRoundedRootsOfRandomSignificands) {
    std::mt19937_64 random(4);
    for (int i = 0; i < kRandomCases; ++i) ExpectRoot({random() | kTopBit, i % 2});
}

// The estimate is the rounded root but within 2^-30 of a half: for random radicands it
// always is, so the correcting loop stays off the common path.
TEST(SquareRootEstimate, IsTheRoundedRootOfRandomRadicands) {
    std::mt19937_64 random(5);
    int wrong = 0;
    for (int i = 0; i < kRandomCases; ++i) {
        const std::uint64_t significand = random() | kTopBit;
        const int odd = i % 2;
        if (soft::RoundedRootEstimate(significand, odd).root != ReferenceRoot({significand, odd}).root) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace circle
