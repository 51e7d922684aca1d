// The six-byte real: exact loads, rounding stores and the integer conversion.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/real6/real_arithmetic.h"
#include "runtime/testing/arithmetic_units/arithmetic_units.h"
#include "runtime/testing/exact_extended/exact_extended.h"
#include "runtime/testing/fake_platform/run_state.h"

namespace circle {
namespace {

using testing::FakePlatform;
using testing::NearestExtended;

// Drives LoadReal6, StoreReal6, StoreAndLoad and IntToReal6 on the arithmetic units of the typed
// suite, comparing bit patterns rather than numbers. The tables give literal expectations; the
// random tests then hold the functions to one another: a store undoes a load, the value kept on
// the unit is the load of the store, and the integer conversion matches a store of the unit's own
// integer load. The fixture resets the run state and installs a fake platform, because a store
// that fails ends the run instead of returning.
constexpr Place kStorePlace{0x0000, 0x02CF};
constexpr std::uint64_t kTop = kExtendedIntegerBit;

struct Conversion {
    const char* what;
    Real6 real;
    Extended extended;
};

// Real6 bytes and the exact extended value they stand for, both ways.
const Conversion kExactPairs[] = {
    {"ten thousand", {{0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C}}, {0x9C40000000000000ULL, 0x400C}},
    {"one", {{0x81, 0, 0, 0, 0, 0}}, {kTop, 0x3FFF}},
    {"minus one", {{0x81, 0, 0, 0, 0, 0x80}}, {kTop, 0xBFFF}},
    {"one half", {{0x80, 0, 0, 0, 0, 0}}, {kTop, 0x3FFE}},
    {"one thousand", {{0x8A, 0, 0, 0, 0, 0x7A}}, {0xFA00000000000000ULL, 0x4008}},
    {"minus 32768", {{0x90, 0, 0, 0, 0, 0x80}}, {kTop, 0xC00E}},
    {"largest", {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}, {0xFFFFFFFFFF000000ULL, 0x407D}},
    {"smallest", {{0x01, 0, 0, 0, 0, 0}}, {kTop, 0x3F7F}},
    {"one plus 2^-39", {{0x81, 0x01, 0, 0, 0, 0}}, {0x8000000001000000ULL, 0x3FFF}},
    {"0.1 as stored", {{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}}, {0xCCCCCCCCCD000000ULL, 0x3FFB}},
};

template <class Unit>
class Real6Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRunState();
        // StoreReal6 checks pending faults before it rounds, so a flag left by an earlier test
        // could end the run in this one.
        Unit::ClearFlags();
        fake.Install();
    }
    void TearDown() override { Unit::ClearFlags(); }

    // Going through FromBits and ToBits lets the tests state their data as Extended bits, whatever
    // value type the unit works with.
    Extended Load(Real6 r) { return Unit::ToBits(LoadReal6<Unit>(r)); }
    Real6 Store(Extended x) { return StoreReal6<Unit>(Unit::FromBits(x), kStorePlace); }

    FakePlatform fake;
};

TYPED_TEST_SUITE(Real6Test, testing::ArithmeticUnits);

// Both directions can be exact because the low 24 significand bits of these extended values are
// zero, which leaves the store nothing to round.
TYPED_TEST(Real6Test, LoadsExactlyAndStoresBack) {
    for (const Conversion& pair : kExactPairs) {
        EXPECT_EQ(this->Load(pair.real), pair.extended) << pair.what;
        EXPECT_EQ(this->Store(pair.extended), pair.real) << pair.what;
    }
}

// The exponent byte alone decides. The last 0xFF also sets the sign bit, so this shows that the
// result is not -0 either.
TYPED_TEST(Real6Test, ExponentZeroLoadsAsPlusZeroWhateverTheFraction) {
    EXPECT_EQ(this->Load(Real6{{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}), (Extended{0, 0}));
    EXPECT_EQ(this->Load(kReal6Zero), (Extended{0, 0}));
}

struct Rounding {
    const char* what;
    Extended extended;
    Real6 real;
};

// With exponent field 0x3FFF, bit 24 is worth 2^-39, the last place kept, and bit 23 is half of
// that. The store adds 2^23 and clears the low 24 bits: 0x80000000007FFFFF becomes
// 0x8000000000FFFFFF, then 0x8000000000000000. For 2 - 2^-40 the addition wraps to 0, so the
// significand becomes 2^63 and the exponent goes up by one. Field 0x3F7E gives Real6 exponent 0,
// which is tested before any rounding, so even all ones there becomes zero and not 2^-128.
const Rounding kRoundings[] = {
    // 1 + 2^-40 lies halfway between 1 and 1 + 2^-39: away from zero, not to even.
    {"1 + 2^-40", {0x8000000000800000ULL, 0x3FFF}, {{0x81, 0x01, 0, 0, 0, 0}}},
    {"-(1 + 2^-40)", {0x8000000000800000ULL, 0xBFFF}, {{0x81, 0x01, 0, 0, 0, 0x80}}},
    {"1 + 2^-40 - 2^-63", {0x80000000007FFFFFULL, 0x3FFF}, {{0x81, 0, 0, 0, 0, 0}}},
    // Only bit 23 decides: a sticky bit below it does not matter.
    {"1 + 2^-40 + 2^-63", {0x8000000000800001ULL, 0x3FFF}, {{0x81, 0x01, 0, 0, 0, 0}}},
    {"1 + 3 * 2^-40", {0x8000000001800000ULL, 0x3FFF}, {{0x81, 0x02, 0, 0, 0, 0}}},
    {"2 - 2^-40 carries into the exponent", {0xFFFFFFFFFF800000ULL, 0x3FFF}, {{0x82, 0, 0, 0, 0, 0}}},
    {"-(2 - 2^-40) carries with its sign", {0xFFFFFFFFFF800000ULL, 0xBFFF}, {{0x82, 0, 0, 0, 0, 0x80}}},
    {"minus zero", {0, 0x8000}, kReal6Zero},
    {"smallest denormal", {1, 0x0000}, kReal6Zero},
    {"largest denormal", {0x7FFFFFFFFFFFFFFFULL, 0x0000}, kReal6Zero},
    {"largest below 2^-128", {0xFFFFFFFFFFFFFFFFULL, 0x3F7E}, kReal6Zero},
    {"minus largest below 2^-128", {0xFFFFFFFFFFFFFFFFULL, 0xBF7E}, kReal6Zero},
    {"2^-128", {kTop, 0x3F7F}, {{0x01, 0, 0, 0, 0, 0}}},
    {"largest Real6", {0xFFFFFFFFFF000000ULL, 0x407D}, {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}},
    {"just below 2^127 - 2^86", {0xFFFFFFFFFF7FFFFFULL, 0x407D}, {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}},
    {"minus largest Real6", {0xFFFFFFFFFF000000ULL, 0xC07D}, {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
};

TYPED_TEST(Real6Test, StoreRoundsHalfAwayFromZeroOnBit23) {
    for (const Rounding& row : kRoundings) EXPECT_EQ(this->Store(row.extended), row.real) << row.what;
}

TYPED_TEST(Real6Test, StoresTheNearestExtendedToDecimals) {
    EXPECT_EQ(this->Store(NearestExtended("0.1")), (Real6{{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}}));
    const Extended third = testing::NearestExtended(testing::BigUnsigned(1), testing::BigUnsigned(3));
    // The low 24 bits of a third's significand are 0xAAAAAB with bit 23 set, so the last byte kept
    // goes from 0xAA to 0xAB. The top byte 0xAA is stored as 0x2A, without the hidden bit.
    EXPECT_EQ(this->Store(third), (Real6{{0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}}));
    // and 0.1 as stored loads back as 0.1000000000000227373675443232059478759765625
    EXPECT_EQ(this->Load(Real6{{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}}),
              NearestExtended("0.1000000000000227373675443232059478759765625"));
}

// The first row has Real6 exponent 255 and fails only when rounding carries it to 256. The others
// are at 256 or more before rounding; infinities and NaNs need no case of their own, since field
// 0x7FFF is far above the limit.
const Extended kTooLarge[] = {
    {0xFFFFFFFFFF800000ULL, 0x407D},  // 2^127 - 2^86: rounds up to 2^127
    {kTop, 0x407E},                   // 2^127
    {kTop, 0xC07E},                   // -2^127
    {kTop, 0x7FFF},                   // +inf
    {kTop, 0xFFFF},                   // -inf
    {0xC000000000000000ULL, 0x7FFF},  // a quiet NaN
    {kTop, 0x4400},                   // far beyond
};

TYPED_TEST(Real6Test, TooLargeEndsTheRunWith205AtTheStore) {
    for (const Extended& x : kTooLarge) {
        this->fake.directBytes.clear();
        const testing::RunEnd end = testing::EndOf(this->fake, [&] { this->Store(x); });
        EXPECT_EQ(end.status, 205) << std::hex << x.signExponent << ' ' << x.significand;
        EXPECT_EQ(end.message, "Runtime error 205 at 0000:02CF.\r\n");
        this->fake.directBytes.clear();
        // StoreAndLoad reports through its fits flag and not through ExtendedToReal6, so the same
        // values must be shown to end the run on this path too.
        const testing::RunEnd kept =
            testing::EndOf(this->fake, [&] { StoreAndLoad<TypeParam>(TypeParam::FromBits(x), kStorePlace); });
        EXPECT_EQ(kept.status, 205);
        EXPECT_EQ(kept.message, "Runtime error 205 at 0000:02CF.\r\n");
    }
}

TYPED_TEST(Real6Test, EveryRealComesBackUnchangedFromLoadAndStore) {
    std::mt19937_64 random(20260101);
    // Exponent 0 is left out because its fraction is dropped on load, so such bytes would come
    // back as all zeros.
    for (int exponent = 1; exponent <= 255; ++exponent) {
        for (int trial = 0; trial < 64; ++trial) {
            const std::uint64_t bits = random();
            Real6 r{};
            r.bytes[0] = static_cast<std::uint8_t>(exponent);
            for (std::size_t i = 1; i <= 5; ++i) r.bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
            // the fraction's ends, 0 and all ones, at the first trials
            if (trial < 2)
                for (std::size_t i = 1; i <= 5; ++i) r.bytes[i] = trial == 0 ? 0 : 0xFF;
            // The fraction bytes use bits 8 to 47 of the draw and the sign uses bit 0, so the two
            // are independent, and the fixed fractions of the first two trials get a random sign
            // as well.
            r.bytes[5] = static_cast<std::uint8_t>((r.bytes[5] & 0x7F) | ((bits & 1) ? 0x80 : 0));
            ASSERT_EQ(this->Store(this->Load(r)), r) << "exponent " << exponent;
        }
    }
}

// The value a variable keeps on the unit is the load of what its store writes.
TYPED_TEST(Real6Test, StoreAndLoadIsTheLoadOfTheStore) {
    using U = TypeParam;
    std::mt19937_64 random(99);
    std::vector<Extended> values;
    for (const Rounding& row : kRoundings) values.push_back(row.extended);
    for (int trial = 0; trial < 200000; ++trial) {
        // These fields are Real6 exponents -2 to 254. Exponents up to 0 give zero, and a carry out
        // of 254 only reaches 255, so no value here is too large and ends the run.
        const auto field = static_cast<std::uint16_t>(16252 + random() % 257);  // below 2^-128 to 2^126
        values.push_back(Extended{random() | kTop, static_cast<std::uint16_t>(field | (trial % 2 ? 0x8000 : 0))});
    }
    for (const Extended& x : values) {
        const auto keptValue = StoreAndLoad<U>(U::FromBits(x), kStorePlace);
        const Extended kept = U::ToBits(keptValue);
        ASSERT_EQ(kept, this->Load(this->Store(x))) << ::testing::PrintToString(x);
        // Equal bits are not enough: the class the unit reports must follow the rounding too, for
        // instance when a normal value has become zero.
        ASSERT_EQ(U::ClassOf(keptValue).normal, IsNormal(kept)) << ::testing::PrintToString(x);
    }
}

struct IntegerConversion {
    std::int32_t value;
    Real6 real;
};

// For 5 the leading bit is k = 2, so the exponent byte is 129 + 2 = 0x83; the remaining 1 moves up
// 37 places, which is 0x20 in byte 5. The last row is written as a subtraction because 2147483648
// does not fit an int.
const IntegerConversion kIntegers[] = {
    {0, kReal6Zero},
    {1, {{0x81, 0, 0, 0, 0, 0}}},
    {-1, {{0x81, 0, 0, 0, 0, 0x80}}},
    {5, {{0x83, 0, 0, 0, 0, 0x20}}},
    {-32768, {{0x90, 0, 0, 0, 0, 0x80}}},
    {32767, {{0x8F, 0, 0, 0, 0xFE, 0x7F}}},
    {2147483647, {{0x9F, 0, 0xFE, 0xFF, 0xFF, 0x7F}}},
    {-2147483647 - 1, {{0xA0, 0, 0, 0, 0, 0x80}}},
};

TYPED_TEST(Real6Test, IntToReal6IsExact) {
    for (const IntegerConversion& row : kIntegers) EXPECT_EQ(IntToReal6(row.value), row.real) << row.value;
}

TYPED_TEST(Real6Test, IntToReal6AgreesWithTheUnitsIntegerLoad) {
    std::mt19937 random(7);
    // ASSERT_EQ returns from this lambda only, so the loops below go on to the next value after a
    // failure.
    auto check = [&](std::int32_t v) {
        const Real6 r = IntToReal6(v);
        // At most 31 bits follow the leading one, and they are shifted up by at least 39 - 31 = 8
        // places, which leaves the lowest fraction byte zero and the store nothing to round.
        ASSERT_EQ(r.bytes[1], 0) << v;  // at most 32 significant bits
        ASSERT_EQ(r, this->Store(TypeParam::ToBits(TypeParam::FromInt32(v)))) << v;
    };
    for (std::int32_t v = -32768; v <= 32767; ++v) check(v);
    for (int trial = 0; trial < 100000; ++trial) check(static_cast<std::int32_t>(random()));
}

}  // namespace
}  // namespace circle
