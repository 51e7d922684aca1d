// The software unit's addition, subtraction, multiplication, comparison and rounding to
// an integer on any processor: every result's bits and flags against the exact value,
// worked out in big-integer arithmetic and rounded to nearest, on tables of hard cases,
// on operands chosen as TestFloat chooses them (exponents by meaning times walking-bit
// significands) and on random normal operands. (Division and square root: divide_root_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/testing/exact_extended/exact_extended.h"

namespace circle {
namespace {

using testing::BigUnsigned;
using testing::ExactOf;
using testing::ExactValue;

constexpr std::uint64_t kTop = kExtendedIntegerBit;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr int kRandomPairs = 3000;

Extended Make(bool negative, int unbiased, std::uint64_t significand) {
    return {significand,
            static_cast<std::uint16_t>((unbiased + kExtendedExponentBias) | (negative ? kExtendedSignBit : 0))};
}

// The sum of two exact values, as numerator over denominator with a sign.
ExactValue Sum(const ExactValue& a, const ExactValue& b) {
    const BigUnsigned left = a.numerator * b.denominator;
    const BigUnsigned right = b.numerator * a.denominator;
    const BigUnsigned denominator = a.denominator * b.denominator;
    if (a.negative == b.negative) return {left + right, denominator, a.negative};
    if (left < right) return {right - left, denominator, b.negative};
    return {left - right, denominator, a.negative};
}
ExactValue Negated(ExactValue x) {
    x.negative = !x.negative;
    return x;
}
ExactValue ProductOf(const ExactValue& a, const ExactValue& b) {
    return {a.numerator * b.numerator, a.denominator * b.denominator, a.negative != b.negative};
}

// The nearest extended value and the flags the unit raises for it: inexact when the
// rounding changed it; an exact zero is +0 (round to nearest), without flags.
struct Expected {
    Extended bits;
    std::uint8_t flags;
};
Expected Nearest(const ExactValue& x) {
    if (x.numerator.IsZero()) return {Extended{0, 0}, 0};
    const Extended rounded = testing::NearestExtended(x.numerator, x.denominator, x.negative);
    const ExactValue back = ExactOf(rounded);
    const bool exact = x.numerator * back.denominator == back.numerator * x.denominator;
    return {rounded, exact ? std::uint8_t{0} : kFlagInexact};
}

std::uint8_t RaisedFlags() { return SoftUnit::Flags(SoftUnit::Value{}); }

struct Outcome {
    Extended bits;
    std::uint8_t flags;
};
template <class Operation>
Outcome OutcomeOf(Operation operation) {
    SoftUnit::ClearFlags();
    const Extended bits = SoftUnit::ToBits(operation());
    return {bits, RaisedFlags()};
}

void ExpectOutcome(const Outcome& got, const Expected& expected, const char* what, Extended a, Extended b) {
    EXPECT_EQ(got.bits, expected.bits) << what << " of " << ::testing::PrintToString(a) << " and "
                                       << ::testing::PrintToString(b);
    EXPECT_EQ(got.flags, expected.flags) << what << " of " << ::testing::PrintToString(a) << " and "
                                         << ::testing::PrintToString(b);
}

// Pairs whose sums, differences and products are hard to round: equal and neighbouring
// significands (cancellation), operands apart by 0 to 70 binades (the smaller one's bits
// fall into the guard and sticky places, or exactly half a unit away: ties both ways),
// all ones against the top bit (a carry out of the significand).
std::vector<std::pair<Extended, Extended>> HardPairs() {
    std::vector<std::pair<Extended, Extended>> pairs;
    const std::uint64_t significands[] = {kTop,
                                          kTop + 1,
                                          kTop + 2,
                                          kAllOnes,
                                          kAllOnes - 1,
                                          0xC000000000000000ULL,
                                          0xAAAAAAAAAAAAAAAAULL,
                                          0xFFFFFFFF00000000ULL,
                                          0x8000000080000000ULL};
    for (const std::uint64_t x : significands)
        for (const std::uint64_t y : significands)
            for (int apart = 0; apart <= 70; ++apart)
                for (const bool negative : {false, true})
                    pairs.push_back({Make(false, 5, x), Make(negative, 5 - apart, y)});
    return pairs;
}

// Significands as TestFloat chooses them: one bit walking through a field of zeros (the
// integer bit set) and through a field of ones, and the two fields themselves.
std::vector<std::uint64_t> WalkingBitSignificands() {
    std::vector<std::uint64_t> significands = {kTop, kAllOnes};
    for (int bit = 0; bit < 63; ++bit) {
        significands.push_back(kTop | (std::uint64_t{1} << bit));
        significands.push_back(kAllOnes & ~(std::uint64_t{1} << bit));
    }
    return significands;
}

// How far below the first operand's exponent the second one's is, each for what it means
// to a sum: equal, one and two apart (cancellation, a carry), a word, the significand's
// width and the guard and sticky places just past it, far apart.
constexpr int kMeaningfulDistances[] = {0, 1, 2, 31, 32, 63, 64, 65, 66, 130};

// Exponents chosen by meaning times walking-bit significands, each significand met with
// itself, its neighbour in the list and its mirror, both signs, both orders.
std::vector<std::pair<Extended, Extended>> WalkingBitPairs() {
    const std::vector<std::uint64_t> significands = WalkingBitSignificands();
    const std::size_t count = significands.size();
    std::vector<std::pair<Extended, Extended>> pairs;
    for (const int distance : kMeaningfulDistances)
        for (std::size_t i = 0; i < count; ++i)
            for (const std::size_t j : {i, (i + 1) % count, count - 1 - i})
                for (const bool negative : {false, true}) {
                    const Extended a = Make(false, 3, significands[i]);
                    const Extended b = Make(negative, 3 - distance, significands[j]);
                    pairs.push_back({a, b});
                    pairs.push_back({b, a});
                }
    return pairs;
}

std::vector<std::pair<Extended, Extended>> RandomPairs() {
    std::mt19937_64 random(14);
    std::vector<std::pair<Extended, Extended>> pairs;
    const auto value = [&](int exponentSpread) {
        const int unbiased =
            static_cast<int>(random() % static_cast<std::uint64_t>(2 * exponentSpread + 1)) - exponentSpread;
        return Make((random() & 1) != 0, unbiased, random() | kTop);
    };
    for (int i = 0; i < kRandomPairs; ++i) {
        const Extended a = value(1000);
        // Near exponents half of the time, so that the operands' bits meet.
        const Extended b =
            i % 2 == 0
                ? value(1000)
                : Make((random() & 1) != 0,
                       static_cast<int>(ExponentField(a)) - kExtendedExponentBias + static_cast<int>(random() % 9) - 4,
                       random() | kTop);
        pairs.push_back({a, b});
    }
    return pairs;
}

std::vector<std::pair<Extended, Extended>> AllPairs() {
    std::vector<std::pair<Extended, Extended>> pairs = HardPairs();
    for (const auto& more : {WalkingBitPairs(), RandomPairs()}) pairs.insert(pairs.end(), more.begin(), more.end());
    return pairs;
}

TEST(ExactReference, AddAndSubtractRoundTheExactSumToNearest) {
    for (const auto& operands : AllPairs()) {
        const Extended a = operands.first;  // not a structured binding: Clang 14's lambdas cannot capture one
        const Extended b = operands.second;
        const ExactValue x = ExactOf(a);
        const ExactValue y = ExactOf(b);
        ExpectOutcome(OutcomeOf([&] { return SoftUnit::Add(SoftUnit::FromBits(a), SoftUnit::FromBits(b)); }),
                      Nearest(Sum(x, y)), "sum", a, b);
        ExpectOutcome(OutcomeOf([&] { return SoftUnit::Subtract(SoftUnit::FromBits(a), SoftUnit::FromBits(b)); }),
                      Nearest(Sum(x, Negated(y))), "difference", a, b);
    }
}

TEST(ExactReference, MultiplyRoundsTheExactProductToNearest) {
    std::vector<std::pair<Extended, Extended>> pairs = AllPairs();
    // Products of 32-bit factors shifted up are exact; of the (2^32 + 1) (2^32 - 1)
    // kind, a unit below a power of two.
    for (std::uint64_t k = 1; k < 64; ++k) {
        pairs.push_back({Make(false, 0, (0x80000000ULL + k) << 32), Make(true, 3, (0x80000000ULL + 3 * k) << 32)});
        pairs.push_back({Make(false, 0, kTop + (k << 20)), Make(false, -7, kAllOnes - (k << 20))});
    }
    for (const auto& operands : pairs) {
        const Extended a = operands.first;
        const Extended b = operands.second;
        ExpectOutcome(OutcomeOf([&] { return SoftUnit::Multiply(SoftUnit::FromBits(a), SoftUnit::FromBits(b)); }),
                      Nearest(ProductOf(ExactOf(a), ExactOf(b))), "product", a, b);
    }
}

Ordering ExactOrder(const ExactValue& a, const ExactValue& b) {
    const ExactValue difference = Sum(a, Negated(b));
    if (difference.numerator.IsZero()) return Ordering::Equal;
    return difference.negative ? Ordering::Less : Ordering::Greater;
}

TEST(ExactReference, CompareOrdersAsTheExactValues) {
    std::vector<std::pair<Extended, Extended>> pairs = AllPairs();
    for (const auto& [a, b] : HardPairs()) pairs.push_back({a, a});  // equal operands, both signs
    for (const auto& [a, b] : pairs) {
        SoftUnit::ClearFlags();
        EXPECT_EQ(SoftUnit::Compare(SoftUnit::FromBits(a), SoftUnit::FromBits(b)), ExactOrder(ExactOf(a), ExactOf(b)))
            << ::testing::PrintToString(a) << " against " << ::testing::PrintToString(b);
        EXPECT_EQ(RaisedFlags(), 0) << ::testing::PrintToString(a) << " against " << ::testing::PrintToString(b);
    }
}

// x rounded to a whole number, ties to even, with the sign of x on a zero.
Expected NearestWhole(Extended value) {
    const ExactValue x = ExactOf(value);
    const BigUnsigned whole = BigUnsigned::Divide(x.numerator, x.denominator);
    const BigUnsigned remainder = x.numerator - whole * x.denominator;
    const BigUnsigned twice = remainder.Shifted(1);
    BigUnsigned rounded = whole;
    if (x.denominator < twice || (twice == x.denominator && whole.IsOdd())) rounded.AddSmall(1);
    const std::uint8_t flags = remainder.IsZero() ? 0 : kFlagInexact;
    if (rounded.IsZero()) return {WithSign(Extended{0, 0}, x.negative), flags};
    return {testing::NearestExtended(rounded, BigUnsigned(1), x.negative), flags};
}

TEST(ExactReference, RoundToIntegerGivesTheNearestWholeNumber) {
    std::vector<Extended> values;
    // Every binade from 1/8 to past 2^63, with the significands of the hard pairs: the
    // halves (ties to even both ways), just below and above them.
    for (int unbiased = -3; unbiased <= 66; ++unbiased)
        for (const std::uint64_t significand : std::initializer_list<std::uint64_t>{
                 kTop, kTop + 1, kAllOnes, kAllOnes - 1, 0xC000000000000000ULL, 0xA000000000000000ULL,
                 0xBFFFFFFFFFFFFFFFULL, 0xC000000000000001ULL, 0xAAAAAAAAAAAAAAAAULL})
            for (const bool negative : {false, true}) values.push_back(Make(negative, unbiased, significand));
    // Walking-bit significands where the units' place crosses them: below one half, at
    // one half and one, across a word and at the end of the significand and past it.
    for (const int unbiased : {-2, -1, 0, 1, 31, 32, 62, 63, 64})
        for (const std::uint64_t significand : WalkingBitSignificands())
            for (const bool negative : {false, true}) values.push_back(Make(negative, unbiased, significand));
    std::mt19937_64 random(1414);
    for (int i = 0; i < kRandomPairs; ++i)
        values.push_back(Make((random() & 1) != 0, static_cast<int>(random() % 72) - 4, random() | kTop));
    for (const Extended x : values) {
        const Outcome got = OutcomeOf([&] { return SoftUnit::RoundToInteger(SoftUnit::FromBits(x)); });
        const Expected expected = NearestWhole(x);
        EXPECT_EQ(got.bits, expected.bits) << ::testing::PrintToString(x);
        EXPECT_EQ(got.flags, expected.flags) << ::testing::PrintToString(x);
    }
}

}  // namespace
}  // namespace circle
