// The software unit's division and square root on any processor: the divisor's
// reciprocal and the division by it against the compiler's 128-bit division, and both
// operations' significands and inexact flags against exact integer references, on random
// operands and on the hard cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "runtime/soft_unit.h"
#include "runtime/tests/soft/hard_cases.h"

namespace circle {
namespace {

using soft::Join;
using soft::Wide;
using testing::HardDivisions;
using testing::HardRoots;
using testing::kAllOnes;
using testing::kThreeQuarters;
using testing::kTopBit;

constexpr int kRandomCases = 100000;
constexpr std::uint16_t kOne = kExtendedExponentBias;

// Every divisor has its top bit set, as a normalized significand does. The fixed seed gives each
// run the same list.
std::vector<std::uint64_t> Divisors() {
    std::vector<std::uint64_t> divisors = {kTopBit,      kTopBit + 1,    kTopBit + 2,          kAllOnes,
                                           kAllOnes - 1, kThreeQuarters, 0xAAAAAAAAAAAAAAABULL};
    std::mt19937_64 random(1);
    for (int i = 0; i < kRandomCases; ++i) {
        // Uniform, and near both ends of the range.
        divisors.push_back(random() | kTopBit);
        // The shift runs from 1 to 63, so the distance from the end of the range goes from
        // anything below 2^63 down to 0 or 1, and neither line can leave the range.
        divisors.push_back(kTopBit + (random() >> (1 + i % 63)));
        divisors.push_back(kAllOnes - (random() >> (1 + i % 63)));
    }
    return divisors;
}

TEST(Reciprocal, IsTheFloorOfTwoTo128LessOneOverTheDivisorLessTwoTo64) {
    for (const std::uint64_t d : Divisors()) {
        const std::uint64_t v = soft::ReciprocalOf(d);
        // (2^64 + v) * d <= 2^128 - 1 < (2^64 + v + 1) * d: the first sum does not carry
        // out of 128 bits, one more d does.
        Wide product;
        Wide next;
        // Join(d, 0) adds the 2^64 * d that v leaves out. For d = 2^63, v is 2^64 - 1 and the sum
        // is 2^128 - 2^63; one more d reaches 2^128 and carries.
        ASSERT_FALSE(__builtin_add_overflow(soft::Product(v, d), Join(d, 0), &product)) << std::hex << d;
        ASSERT_TRUE(__builtin_add_overflow(product, Wide{d}, &next)) << std::hex << d;
    }
}

TEST(DivideByReciprocal, GivesTheQuotientAndRemainderForHighBelowTheDivisorAndLowBelowTwoTo63) {
    std::mt19937_64 random(2);
    for (const std::uint64_t d : Divisors()) {
        const std::uint64_t v = soft::ReciprocalOf(d);
        // A high word below d keeps the quotient within 64 bits. The last entry crowds towards d -
        // 1 and cannot wrap, since the shifted number is at most 2^63 - 1 and d is at least 2^63.
        const std::uint64_t highs[] = {0, d - 1, random() % d, d - 1 - (random() >> (1 + random() % 63))};
        const std::uint64_t lows[] = {0, kTopBit - 1, random() >> 1, d >> 1};
        for (const std::uint64_t high : highs) {
            for (const std::uint64_t low : lows) {
                const Wide dividend = Join(high, low);
                const soft::QuotientRemainder got = soft::DivideByReciprocal(high, low, d, v);
                ASSERT_EQ(got.quotient, static_cast<std::uint64_t>(dividend / d))
                    << std::hex << high << ":" << low << " / " << d;
                ASSERT_EQ(got.remainder, static_cast<std::uint64_t>(dividend % d))
                    << std::hex << high << ":" << low << " / " << d;
            }
        }
    }
}

// The significand of the rounded quotient a * 2^(63 or 64) / d and whether it is exact.
struct Rounded {
    std::uint64_t significand;
    bool exact;
};

Rounded RoundedQuotient(std::uint64_t a, std::uint64_t d) {
    // The shift puts the quotient's top bit at bit 63: a / d lies in [1, 2) when a >= d and in
    // (1/2, 1) otherwise. Both operands must have their top bit set.
    const Wide dividend = Wide{a} << (a >= d ? 63 : 64);
    auto quotient = static_cast<std::uint64_t>(dividend / d);
    const auto remainder = static_cast<std::uint64_t>(dividend % d);
    // Comparing the remainder with d - remainder tests for more than half without doubling, which
    // could overflow; a tie goes to the even quotient. For 2^63 over 0xC000000000000000 the
    // quotient ends in AA, the remainder is 2^63 and rest is 2^62, so it rounds up to end in AB.
    const std::uint64_t rest = d - remainder;
    if (remainder > rest || (remainder == rest && (quotient & 1) != 0)) ++quotient;
    return {quotient, remainder == 0};
}

void ExpectQuotient(std::uint64_t a, std::uint64_t d) {
    const Rounded expected = RoundedQuotient(a, d);
    // Cleared first, so that an inexact flag from an earlier case cannot be taken for this
    // division's. The exponent of the result is not compared here.
    SoftUnit::ClearFlags();
    const Extended got = SoftUnit::Divide({a, kOne}, {d, kOne});
    ASSERT_EQ(got.significand, expected.significand) << std::hex << a << " / " << d;
    ASSERT_EQ((SoftUnit::Flags(got) & kFlagInexact) == 0, expected.exact) << std::hex << a << " / " << d;
}

TEST(DivideSignificands, AreTheRoundedQuotientsOfTheHardCasesBothWays) {
    for (const auto& [a, d] : HardDivisions()) {
        // Swapping unequal operands covers both the 63-bit and the 64-bit shift of the reference.
        ExpectQuotient(a, d);
        ExpectQuotient(d, a);
    }
}

TEST(DivideSignificands, AreTheRoundedQuotientsOfRandomSignificands) {
    std::mt19937_64 random(3);
    for (int i = 0; i < kRandomCases; ++i) ExpectQuotient(random() | kTopBit, random() | kTopBit);
}

// floor(sqrt(n)), one bit at a time.
std::uint64_t IntegerRoot(Wide n) {
    Wide root = 0;
    for (int bit = 63; bit >= 0; --bit) {
        // A trial stays below 2^64, so its square fits in 128 bits. For n = 10, the trials 8 and 4
        // are refused, 2 is kept, and 3 is kept because 9 <= 10, giving 3.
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
    // With odd 0 or 1 the radicand lies in [2^126, 2^128), so its root has bit 63 set and fills
    // exactly one significand.
    const Wide radicand = Wide{c.significand} << (63 + c.odd);
    const std::uint64_t root = IntegerRoot(radicand);
    // No tie can occur, as the halfway point is never an integer: a remainder of r rounds down and
    // r + 1 rounds up. Rounding up cannot wrap either: the largest radicand, 2^128 - 2^64, has
    // root 2^64 - 1 and a remainder equal to it, so it stays.
    const Wide remainder = radicand - soft::Product(root, root);
    // (r + 1/2)^2 = r^2 + r + 1/4
    return {radicand, remainder > root ? root + 1 : root, remainder == 0};
}

void ExpectRoot(testing::RootCase c) {
    const RootReference expected = ReferenceRoot(c);
    SoftUnit::ClearFlags();
    // The unbiased exponent is odd or 0: the root's is 0.
    const Extended got = SoftUnit::SquareRoot({c.significand, static_cast<std::uint16_t>(kOne + c.odd)});
    ASSERT_EQ(got.significand, expected.root) << std::hex << c.significand << " odd " << c.odd;
    ASSERT_EQ((SoftUnit::Flags(got) & kFlagInexact) == 0, expected.exact)
        << std::hex << c.significand << " odd " << c.odd;
    ASSERT_EQ(got.signExponent, kOne) << std::hex << c.significand << " odd " << c.odd;
}

std::vector<testing::RootCase> HardAndRandomRoots() {
    std::vector<testing::RootCase> cases = HardRoots();
    std::mt19937_64 random(6);
    // Alternating odd gives both radicand shifts an equal share of the random cases.
    for (int i = 0; i < 1000; ++i) cases.push_back({random() | kTopBit, i % 2});
    return cases;
}

TEST(SquareRootTest, AcceptsTheRoundedRootAndNeitherNeighbour) {
    for (const testing::RootCase c : HardAndRandomRoots()) {
        const RootReference expected = ReferenceRoot(c);
        const auto high = soft::High(expected.radicand);
        const auto low = soft::Low(expected.radicand);
        const std::uint64_t r = expected.root;
        const soft::ProductWords offset = soft::OffsetRootRemainder(high, low, r);
        EXPECT_TRUE(soft::IsRoundedRoot(offset, r)) << std::hex << c.significand << " odd " << c.odd;
        // The offset that accepts the root must also tell exactness: its low word is expected to
        // be r - 1 just when the radicand is a perfect square.
        EXPECT_EQ(offset.low == r - 1, expected.exact) << std::hex << c.significand << " odd " << c.odd;
        EXPECT_FALSE(soft::IsRoundedRoot(soft::OffsetRootRemainder(high, low, r - 1), r - 1))
            << std::hex << c.significand;
        // One above the largest significand would wrap to 0, so that root has no upper neighbour
        // to refuse.
        if (r != kAllOnes) {
            EXPECT_FALSE(soft::IsRoundedRoot(soft::OffsetRootRemainder(high, low, r + 1), r + 1))
                << std::hex << c.significand;
        }
    }
}

TEST(SquareRootCorrected, MovesAnEstimateOffByOneOrTwoToTheRoundedRoot) {
    for (const testing::RootCase c : HardAndRandomRoots()) {
        const RootReference expected = ReferenceRoot(c);
        for (const std::uint64_t off : {expected.root - 2, expected.root - 1, expected.root + 1, expected.root + 2}) {
            // This one test covers both ends: a start below 2^63 fails it directly, and one past
            // 2^64 - 1 has wrapped to 0 or 1.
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
        // The reference is the unit's own square root, which the tests above compare with the
        // integer root, so a fault there would show up here too.
        const Extended exact = SoftUnit::SquareRoot({significand, static_cast<std::uint16_t>(kOne + odd)});
        if (soft::RoundedRootEstimate(significand, odd) != exact.significand) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace circle
