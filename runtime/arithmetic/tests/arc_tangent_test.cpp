// The software unit's arctangent against a high-precision reference: every result is
// one of the two extended values around the exact one.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/tests/arc_tangent_reference.h"
#include "runtime/extended/arc_tangent.h"

namespace circle {
namespace {

using testing::BigNumber;
using testing::ExpectBetweenNeighbours;
using testing::ExpectNearest;
using testing::kBias;
using testing::kLowestExponent;
using testing::Show;
using U = SoftUnit;

constexpr Extended kOneValue{kExtendedIntegerBit, kBias};

Extended Power(int e) { return {kExtendedIntegerBit, static_cast<std::uint16_t>(kBias + e)}; }
// A positive normal v moved by delta units of its last place, delta -1, 0 or 1.
Extended Near(Extended v, std::int64_t delta) {
    if (delta < 0 && v.significand == kExtendedIntegerBit)
        return {~std::uint64_t{0}, static_cast<std::uint16_t>(v.signExponent - 1)};
    v.significand += static_cast<std::uint64_t>(delta);
    return v;
}

Extended Quotient(std::uint64_t numerator, std::uint64_t denominator) {
    return U::Divide(U::FromInt32(static_cast<std::int32_t>(numerator)),
                     U::FromInt32(static_cast<std::int32_t>(denominator)));
}

struct PairRow {
    const char* what;
    Extended y;
    Extended x;
};

std::vector<PairRow> EdgePairs() {
    std::vector<PairRow> rows = {
        {"just below 1", {~std::uint64_t{0}, kBias - 1}, kOneValue},
        {"1 over just above 1", kOneValue, {kExtendedIntegerBit | 1, kBias}},
        {"1/2", Power(-1), kOneValue},
        {"1 over 2", kOneValue, Power(1)},
        {"1 over 3", kOneValue, U::FromInt32(3)},
        {"0.3 over 0.7", U::Divide(U::FromInt32(3), U::FromInt32(10)), U::Divide(U::FromInt32(7), U::FromInt32(10))},
        {"2^-9", Power(-9), kOneValue},
        {"just below 2^-9", {~std::uint64_t{0}, kBias - 10}, kOneValue},
        {"just above 2^-9", {kExtendedIntegerBit | 1, kBias - 9}, kOneValue},
        {"2^-40", Power(-40), kOneValue},
        {"2^-1000", Power(-1000), kOneValue},
        {"smallest normal", Power(kLowestExponent), kOneValue},
        {"smallest denormal", {1, 0}, kOneValue},
        {"largest denormal", {~std::uint64_t{0} >> 1, 0}, kOneValue},
        {"1 over 2^16000, a denormal result", kOneValue, Power(16000)},
        {"1 over 2^16382", kOneValue, Power(16382)},
        {"denormal over denormal", {0x123456789ULL, 0}, {0x7123456789ABCDEFULL, 0}},
        {"large operands", {0xFFFFFFFFFFFFFFFEULL, 0x7FFE}, {~std::uint64_t{0}, 0x7FFE}},
    };
    // The table points k/512 themselves and a unit either side.
    for (std::uint64_t k : {1U, 2U, 3U, 17U, 100U, 128U, 200U, 256U, 257U, 511U, 512U})
        for (std::int64_t delta : {-1, 0, 1})
            if (k < 512 || delta < 0) rows.push_back({"table point", Near(Quotient(k, 512), delta), kOneValue});
    return rows;
}

// The ratios where the table path is weakest, as (t, 1) and as (1, a) with a = 1/t
// rounded (the ratio through the reciprocal): halfway between table points k/512 and
// (k+1)/512, where |t - c| is largest, and a unit either side, for points at the ends of
// the binades of t (where the sum changes scale and c is smallest against t); the ends
// of those binades; and pairs with neither operand a power of two near the same ratios.
std::vector<PairRow> TablePathPairs() {
    std::vector<PairRow> rows;
    std::vector<Extended> ratios;
    for (std::uint64_t k : {1U, 2U, 3U, 4U, 7U, 8U, 15U, 16U, 31U, 32U, 63U, 64U, 127U, 128U, 255U, 256U, 383U, 511U}) {
        for (std::int64_t delta : {-1, 0, 1}) ratios.push_back(Near(Quotient(2 * k + 1, 1024), delta));
    }
    for (int e = 1; e <= 9; ++e) {
        ratios.push_back(Power(-e));
        ratios.push_back({~std::uint64_t{0}, static_cast<std::uint16_t>(kBias - 1 - e)});
    }
    for (const Extended& t : ratios) {
        rows.push_back({"table path, (t, 1)", t, kOneValue});
        rows.push_back({"table path, (1, a)", kOneValue, U::Divide(kOneValue, t)});
        rows.push_back({"table path, (3t, 3)", U::Multiply(t, U::FromInt32(3)), U::FromInt32(3)});
    }
    return rows;
}

// (1, a) for significands of a whose reciprocal's low word comes from a large remainder,
// a tiny one or a repeating pattern, over exponents from a just above 1 up to the
// ratios of the series in t alone.
std::vector<PairRow> ReciprocalPairs() {
    std::vector<PairRow> rows;
    for (std::uint64_t significand : {0x8000000000000001ULL, 0x8000000000000003ULL, 0xFFFFFFFFFFFFFFFFULL,
                                      0xAAAAAAAAAAAAAAABULL, 0xC000000000000001ULL, 0xB504F333F9DE6484ULL})
        for (int e : {0, 1, 4, 8, 9, 40})
            rows.push_back({"1 over a", kOneValue, {significand, static_cast<std::uint16_t>(kBias + e)}});
    return rows;
}

TEST(SoftPartialArcTangent, EdgesRoundToTheNearerNeighbour) {
    std::vector<PairRow> rows = EdgePairs();
    for (const auto& more : {TablePathPairs(), ReciprocalPairs()}) rows.insert(rows.end(), more.begin(), more.end());
    for (const PairRow& row : rows) {
        SCOPED_TRACE(row.what);
        U::ClearFlags();
        const Extended r = U::PartialArcTangent(row.y, row.x);
        ExpectNearest(row.y, row.x, r);
        EXPECT_EQ(U::Flags(r) & kFaultFlags, 0);
        EXPECT_NE(U::Flags(r) & kFlagInexact, 0);
    }
}

// Random pairs 0 < y < x over ratios from 2^-70 to 1, in the solver's form (|a|, 1) and
// (1, |a|) and with both significands free.
TEST(SoftPartialArcTangent, RandomPairsRoundToTheNearerNeighbour) {
    constexpr std::uint64_t kSeed = 31415926;
    constexpr int kPairs = 3000;
    std::mt19937_64 random(kSeed);
    std::printf("seed %llu\n", static_cast<unsigned long long>(kSeed));
    for (int i = 0; i < kPairs; ++i) {
        const auto ratioExponent = static_cast<int>(random() % 72);
        Extended y{random() | kExtendedIntegerBit, static_cast<std::uint16_t>(kBias - 1 - ratioExponent)};
        Extended x{random() | kExtendedIntegerBit, kBias};
        if (i % 3 == 0) x = kOneValue;
        if (i % 3 == 1) {
            x = {y.significand, static_cast<std::uint16_t>(kBias + ratioExponent)};
            y = kOneValue;
        }
        if (U::Compare(y, x) != Ordering::Less) continue;
        ExpectNearest(y, x, U::PartialArcTangent(y, x));
    }
}

Extended Negated(Extended v) { return WithSign(v, !SignBit(v)); }

TEST(SoftArcTangent, SpecialOperandsComeBackOrGiveTheirConstants) {
    const Extended nan{0xC000000000000001ULL, 0x7FFF};
    const Extended signalingNan{0x8000000000000001ULL, 0xFFFF};
    const Extended denormal{0x0000000000001234ULL, 0x8000};
    const Extended infinity{kExtendedIntegerBit, 0x7FFF};
    struct Row {
        Extended x;
        Extended expected;
    };
    const Row rows[] = {
        {nan, nan},
        {signalingNan, signalingNan},
        {{0, 0}, {0, 0}},
        {{0, 0x8000}, {0, 0x8000}},
        {denormal, denormal},
        {infinity, kHalfPi},
        {Negated(infinity), Negated(kHalfPi)},
        {kOne, kQuarterPi},
        {Negated(kOne), Negated(kQuarterPi)},
    };
    for (const Row& row : rows) {
        U::ClearFlags();
        const Extended r = ArcTangent<U>(row.x);
        EXPECT_EQ(Show(r), Show(row.expected)) << "of " << Show(row.x);
        EXPECT_EQ(U::Flags(r) & kFaultFlags, 0);
    }
}

// Both sides of 1 and both signs: the reduction's arctangent lies between the exact
// neighbours of arctan x, and -x gives the negation.
TEST(SoftArcTangent, BothSidesOfOneAndBothSigns) {
    const Extended values[] = {
        {~std::uint64_t{0}, kBias - 1},    // just below 1
        {kExtendedIntegerBit | 1, kBias},  // just above 1
        Power(1),
        U::FromInt32(3),
        U::Divide(U::FromInt32(1), U::FromInt32(3)),
        Power(-30),
        Power(40),
        {0xC90FDAA22168C235ULL, kBias + 200},
    };
    for (const Extended& x : values) {
        const Extended r = ArcTangent<U>(x);
        ExpectBetweenNeighbours(x, kOneValue, r);
        EXPECT_EQ(Show(ArcTangent<U>(Negated(x))), Show(Negated(r)));
    }
}

// The unit's PositiveArcTangent skips the classification of the pairs it forms: for
// every normal operand, ArcTangent must give what the reduction through the unit's
// comparison, partial arctangent and subtraction gives, bits and flags. Magnitudes on
// both sides of 1 and of the powers of two, from 2^-70 up to the largest, where the
// subtraction from pi/2 meets an arctangent too small for its shifted form (a from 2^63
// on) or a denormal one (a from 2^16382 on), and unnormals.
TEST(SoftArcTangent, NormalOperandsGiveTheReductionThroughThePartialArcTangent) {
    constexpr std::uint64_t kSeed = 27182818;
    std::mt19937_64 random(kSeed);
    std::vector<Extended> values;
    for (int e : {-70, -10, -9, -1, 0, 1, 8, 9, 10, 40, 62, 63, 64, 65, 16381, 16382, 16383})
        for (std::uint64_t significand : {kExtendedIntegerBit, kExtendedIntegerBit | 1, ~std::uint64_t{0}})
            values.push_back({significand, static_cast<std::uint16_t>(kBias + e)});
    // Unnormals, which the reduction itself takes: its comparison raises invalid.
    for (int e : {-5, 0, 3}) values.push_back({kExtendedIntegerBit >> 1 | 1, static_cast<std::uint16_t>(kBias + e)});
    for (int i = 0; i < 4000; ++i) {
        const int e = static_cast<int>(random() % 150) - 70;
        values.push_back({random() | kExtendedIntegerBit, static_cast<std::uint16_t>(kBias + e)});
    }
    for (const Extended& a : values) {
        for (const bool negative : {false, true}) {
            U::ClearFlags();
            const Extended reduced = ReducedArcTangent<U>(a);
            const std::uint8_t reducedFlags = U::Flags(reduced);
            U::ClearFlags();
            const Extended r = ArcTangent<U>(WithSign(a, negative));
            EXPECT_EQ(Show(r), Show(negative ? Negated(reduced) : reduced)) << "of " << Show(a);
            EXPECT_EQ(U::Flags(r), reducedFlags) << "of " << Show(a);
        }
    }
}

}  // namespace
}  // namespace circle
