// Extended arithmetic on a unit: rounding, square root, arctangent and the faults that
// end a run.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "runtime/arithmetic/tests/arc_tangent_expectations.h"
#include "runtime/extended/arc_tangent.h"
#include "runtime/real6/real_arithmetic.h"
#include "runtime/testing/arithmetic_units/arithmetic_units.h"
#include "runtime/testing/fake_platform/run_state.h"

namespace circle {
namespace {

using testing::FakePlatform;
using testing::Opaque;

// Checks extended arithmetic bit for bit, and the error code a fault turns into, on the types
// listed in testing::ArithmeticUnits. The typed tests build operands from significand and
// sign-exponent pairs, run static operations of the unit and compare the resulting bits or flags.
// Exception flags are sticky state shared by the whole unit, so the fixture clears them around a
// test, and a test clears them again where earlier operations would blur a reading. Faults surface
// later than the operation that raised them: a store or a comparison, run under the fake platform,
// ends the run with a status and a message.
constexpr std::uint64_t kTop = kExtendedIntegerBit;
// The low 15 bits of the second field hold the exponent biased by 0x3FFF and the top bit the sign:
// 0x4000 is 2^1, and 0xBFFF below is a negative 2^0.
constexpr Extended kTwo{kTop, 0x4000};
constexpr Extended kZero{0, 0};
constexpr Extended kMinusZero{0, 0x8000};
constexpr Extended kMinusOne{kTop, 0xBFFF};
constexpr Extended kPlusInfinity{kTop, 0x7FFF};
constexpr Extended kMinusInfinity{kTop, 0xFFFF};
// The bit below the integer bit marks a NaN as quiet; the signaling one used further down has it
// clear.
constexpr Extended kQuietNaN{0xC000000000000000ULL, 0x7FFF};
constexpr Extended kLargest{0xFFFFFFFFFFFFFFFFULL, 0x7FFE};
constexpr Extended kSmallestNormal{kTop, 0x0001};
// With exponent field 0 and the integer bit clear, this is nonzero yet below the normal range.
constexpr Extended kDenormal{0x0000000012345678ULL, 0x0000};
constexpr Place kSite{0x0000, 0x0137};

template <class Unit>
class ArithmeticTest : public ::testing::Test {
  protected:
    using Value = typename Unit::Value;

    // The flags outlive a test object because they belong to the unit, so a fault left by an
    // earlier test would otherwise be reported at this test's first store.
    void SetUp() override {
        ResetRunState();
        Unit::ClearFlags();
        fake.Install();
    }
    void TearDown() override { Unit::ClearFlags(); }

    static Value V(Extended x) { return Unit::FromBits(Opaque(x)); }
    static Extended Bits(Value v) { return Unit::ToBits(v); }

    // Stores v at kSite as the program does after every expression and returns how the
    // run ended.
    testing::RunEnd EndOfStore(Value v) {
        // One test may store many times on the same fake platform, so bytes written for one fault
        // must not remain when the next message is compared.
        fake.directBytes.clear();
        return testing::EndOf(fake, [&] { StoreReal6<Unit>(v, kSite); });
    }

    FakePlatform fake;
};

TYPED_TEST_SUITE(ArithmeticTest, testing::ArithmeticUnits);

TYPED_TEST(ArithmeticTest, RoundsToNearestWithTiesToEven) {
    using U = TypeParam;
    // 0x3FBF is 0x3FFF - 64. The last bit of 1 is worth 2^-63, so this is exactly half of it, and
    // the tie falls back to the even significand of 1.
    const Extended twoToMinus64{kTop, 0x3FBF};
    // 1.5 * 2^-63, one and a half last places of 1: the sum lies midway between significands
    // ending in 1 and 2, and the even 2 wins.
    const Extended threeTimesTwoToMinus64{0xC000000000000000ULL, 0x3FC0};
    EXPECT_EQ(this->Bits(U::Add(this->V(kOne), this->V(twoToMinus64))), kOne);
    EXPECT_EQ(this->Bits(U::Add(this->V(kOne), this->V(threeTimesTwoToMinus64))),
              (Extended{0x8000000000000002ULL, 0x3FFF}));
    // 1 + 2^-63 + 2^-64 is a tie with an odd last bit: up to 1 + 2^-62
    EXPECT_EQ(this->Bits(U::Add(this->V(Extended{0x8000000000000001ULL, 0x3FFF}), this->V(twoToMinus64))),
              (Extended{0x8000000000000002ULL, 0x3FFF}));
    // The sums above were rounded and nothing has cleared the flags since, so this also requires
    // that inexact is not counted as a fault.
    EXPECT_EQ(U::Flags(U::Add(this->V(kOne), this->V(kOne))) & kFaultFlags, 0);
}

TYPED_TEST(ArithmeticTest, LoadsSinglesAndIntegersExactly) {
    using U = TypeParam;
    EXPECT_EQ(this->Bits(U::FromSingle(0x40000000)), kTwo);
    EXPECT_EQ(this->Bits(U::FromSingle(0x3F800000)), kOne);
    EXPECT_EQ(this->Bits(U::FromSingle(0x00000000)), kZero);
    // -2^15: exponent 0x3FFF + 15 = 0x400E, with the sign bit 0xC00E.
    EXPECT_EQ(this->Bits(U::FromInt32(-32768)), (Extended{kTop, 0xC00E}));
    // 2^31 - 1 is 31 one bits, which fill the significand from the top; its leading bit is worth
    // 2^30, hence 0x3FFF + 30 = 0x401D.
    EXPECT_EQ(this->Bits(U::FromInt32(2147483647)), (Extended{0xFFFFFFFE00000000ULL, 0x401D}));
}

TYPED_TEST(ArithmeticTest, NegateAndAbsChangeTheSignBitAloneAndRaiseNothing) {
    using U = TypeParam;
    constexpr Extended kSignalingNaN{0xA000000000000000ULL, 0x7FFF};
    const Extended rows[] = {kOne,           kMinusOne, kZero,         kMinusZero, kPlusInfinity,
                             kMinusInfinity, kQuietNaN, kSignalingNaN, kDenormal,  kLargest};
    for (const Extended x : rows) {
        U::ClearFlags();
        const auto negated = U::Negate(this->V(x));
        EXPECT_EQ(this->Bits(negated), WithSign(x, !SignBit(x)));
        // Compared without the fault mask, so even a denormal or inexact flag fails the row.
        EXPECT_EQ(U::Flags(negated), 0);
        const auto magnitude = U::Abs(this->V(x));
        EXPECT_EQ(this->Bits(magnitude), Magnitude(x));
        EXPECT_EQ(U::Flags(magnitude), 0);
    }
}

TYPED_TEST(ArithmeticTest, SquareRoot) {
    using U = TypeParam;
    EXPECT_EQ(this->Bits(U::SquareRoot(this->V(kTwo))), (Extended{0xB504F333F9DE6484ULL, 0x3FFF}));
    EXPECT_EQ(this->Bits(U::SquareRoot(this->V(kMinusZero))), kMinusZero);
    EXPECT_EQ(this->Bits(U::SquareRoot(this->V(kZero))), kZero);
    EXPECT_EQ(this->Bits(U::SquareRoot(this->V(kPlusInfinity))), kPlusInfinity);
    // 36 = 1.125 * 2^5, and the root is 1.5 * 2^2.
    EXPECT_EQ(this->Bits(U::SquareRoot(this->V(Extended{0x9000000000000000ULL, 0x4004}))),
              (Extended{0xC000000000000000ULL, 0x4001}));  // sqrt 36 = 6
    U::ClearFlags();
    EXPECT_EQ(U::Flags(U::SquareRoot(this->V(kTwo))) & kFaultFlags, 0);
}

// The root is computed before EndOfStore is entered and only leaves invalid in the sticky flags;
// the run ends at the store, whose place appears in the message.
TYPED_TEST(ArithmeticTest, SquareRootOfMinusOneEndsTheRunWith207) {
    const testing::RunEnd end = this->EndOfStore(TypeParam::SquareRoot(this->V(kMinusOne)));
    EXPECT_EQ(end.status, 207);
    EXPECT_EQ(end.message, "Runtime error 207 at 0000:0137.\r\n");
}

TYPED_TEST(ArithmeticTest, ArcTangentSpecialArguments) {
    using U = TypeParam;
    const auto atan = [](Extended x) { return U::ToBits(ArcTangent<U>(U::FromBits(x))); };
    EXPECT_EQ(atan(kOne), kQuarterPi);
    EXPECT_EQ(atan(WithSign(kOne, true)), WithSign(kQuarterPi, true));
    EXPECT_EQ(atan(kPlusInfinity), kHalfPi);
    EXPECT_EQ(atan(kMinusInfinity), WithSign(kHalfPi, true));
    EXPECT_EQ(atan(kMinusZero), kMinusZero);
    EXPECT_EQ(atan(kZero), kZero);
    EXPECT_EQ(atan(kDenormal), kDenormal);
    EXPECT_EQ(atan(kQuietNaN), kQuietNaN);
    // Above 1 the reduction takes pi/2 - arctan(1/2). The expected value is built from the unit's
    // own partial arctangent, since the last bit of that may differ between units.
    const Extended p = U::ToBits(U::PartialArcTangent(U::FromBits(kOne), U::FromBits(kTwo)));
    EXPECT_EQ(atan(kTwo), U::ToBits(U::Subtract(U::FromBits(kHalfPi), U::FromBits(p))));
    EXPECT_EQ(atan(WithSign(kTwo, true)), WithSign(atan(kTwo), true));
    U::ClearFlags();
    EXPECT_EQ(U::Flags(ArcTangent<U>(U::FromBits(kTwo))) & kFaultFlags, 0);
}

// The last bit of the partial arctangent is the unit's own: the result is one of the two
// extended values around the exact arctan x, which a big-integer series independent of
// any unit gives, over magnitudes from 2^-40 to 2^40 on both sides of 1, with the sign
// of x.
TYPED_TEST(ArithmeticTest, ArcTangentIsWithinOneUnitInTheLastPlace) {
    using U = TypeParam;
    // The fixed seed gives the same operands on each run, so a failure can be repeated.
    std::mt19937_64 random(42);
    for (int trial = 0; trial < 1000; ++trial) {
        // The remainder is 0 to 80, so the exponent runs from -40 to 40.
        const int exponent = static_cast<int>(random() % 81) - 40;
        // Setting the integer bit makes any random significand a normal one, so the operand takes
        // the reduction and not the path for special values.
        const Extended magnitude{random() | kTop, static_cast<std::uint16_t>(kExtendedExponentBias + exponent)};
        const bool negative = trial % 2 != 0;
        const Extended x = WithSign(magnitude, negative);
        const Extended got = U::ToBits(ArcTangent<U>(U::FromBits(x)));
        ASSERT_EQ(SignBit(got), negative) << testing::Show(x);
        testing::ExpectBetweenNeighbours(magnitude, kOne, WithSign(got, false));
        // A failure recorded inside the helper does not leave this loop by itself; stopping here
        // avoids up to a thousand reports.
        if (::testing::Test::HasFailure()) return;
    }
}

TYPED_TEST(ArithmeticTest, FaultsEndTheRunWithTheirCodeAtTheStore) {
    using U = TypeParam;
    const auto V = [](Extended x) { return U::FromBits(Opaque(x)); };
    const struct {
        const char* what;
        // Held as a callable so that the operations run after the loop's clear. Computed while the
        // table was built, the rows would mix their sticky flags.
        std::function<typename U::Value()> expression;
        int code;
    } cases[] = {
        {"1 / 0", [&] { return U::Divide(V(kOne), V(kZero)); }, 200},
        {"-1 / 0", [&] { return U::Divide(V(kMinusOne), V(kZero)); }, 200},
        {"0 / 0", [&] { return U::Divide(V(kZero), V(kZero)); }, 207},
        {"inf - inf", [&] { return U::Subtract(V(kPlusInfinity), V(kPlusInfinity)); }, 207},
        {"0 * inf", [&] { return U::Multiply(V(kZero), V(kPlusInfinity)); }, 207},
        {"product beyond the range", [&] { return U::Multiply(V(kLargest), V(kTwo)); }, 205},
        {"invalid and zero divide together",
         [&] { return U::Add(U::Divide(V(kZero), V(kZero)), U::Divide(V(kOne), V(kZero))); }, 207},
        {"zero divide and overflow together",
         [&] { return U::Add(U::Divide(V(kOne), V(kZero)), U::Multiply(V(kLargest), V(kLargest))); }, 200},
    };
    for (const auto& c : cases) {
        U::ClearFlags();
        const testing::RunEnd end = this->EndOfStore(c.expression());
        EXPECT_EQ(end.status, c.code) << c.what;
        EXPECT_EQ(end.message, "Runtime error " + std::to_string(c.code) + " at 0000:0137.\r\n") << c.what;
    }
}

// The flags of operation(a, b) computed from clear flags, and the flags after they are
// cleared again and the same operation is computed once more. Inlined, so that an
// optimiser that took the second computation for the first one's value would leave the
// second read clear.
template <class U, class Operation>
[[gnu::always_inline]] inline std::pair<std::uint8_t, std::uint8_t> FlagsBeforeAndAfterAClear(Operation operation,
                                                                                              typename U::Value a,
                                                                                              typename U::Value b) {
    U::ClearFlags();
    const std::uint8_t first = U::Flags(operation(a, b)) & kFaultFlags;
    // Passing a and b makes the clear a barrier for them: the compiler must treat both as changed,
    // so the next call cannot reuse the first result.
    U::ClearFlags(a, b);
    const std::uint8_t again = U::Flags(operation(a, b)) & kFaultFlags;
    return {first, again};
}

TYPED_TEST(ArithmeticTest, AnExpressionComputedAgainAfterAClearRaisesItsFaultAgain) {
    using U = TypeParam;
    const auto expect = [](const char* what, std::pair<std::uint8_t, std::uint8_t> flags, std::uint8_t fault) {
        EXPECT_EQ(flags.first, fault) << what;
        EXPECT_EQ(flags.second, fault) << what << ", after the clear";
    };
    const auto divide = [](auto a, auto b) { return U::Divide(a, b); };
    // The difference is an exact -1 and raises no fault; the root of it raises invalid. Both steps
    // depend on a and b, so both run again after the clear.
    const auto rootOfDifference = [](auto a, auto b) { return U::SquareRoot(U::Subtract(a, b)); };
    const auto multiply = [](auto a, auto b) { return U::Multiply(a, b); };
    expect("1 / 0", FlagsBeforeAndAfterAClear<U>(divide, this->V(kOne), this->V(kZero)), kFlagZeroDivide);
    expect("sqrt(1 - 2)", FlagsBeforeAndAfterAClear<U>(rootOfDifference, this->V(kOne), this->V(kTwo)), kFlagInvalid);
    expect("largest * 2", FlagsBeforeAndAfterAClear<U>(multiply, this->V(kLargest), this->V(kTwo)), kFlagOverflow);
}

TYPED_TEST(ArithmeticTest, UnderflowIsNoFault) {
    using U = TypeParam;
    // 2^-16382 * 2^-15 = 2^-16397, which is below the smallest normal value.
    const auto tiny = U::Multiply(this->V(kSmallestNormal), this->V(Extended{kTop, 0x3FF0}));
    const Extended bits = U::ToBits(tiny);
    EXPECT_EQ(ExponentField(bits), 0);  // a denormal or zero
    EXPECT_EQ(U::Flags(tiny) & kFaultFlags, 0);
    Real6 stored{};
    const std::uint8_t status = this->fake.Run([&] {
        stored = StoreReal6<U>(tiny, kSite);
        // Reached only if the store returns, so status 0 shows that the store did not end the run.
        throw testing::RunEnded{0};
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stored, kReal6Zero);
    EXPECT_TRUE(this->fake.directBytes.empty());
}

TYPED_TEST(ArithmeticTest, ComparisonWithANaNEndsTheRunWith207) {
    using U = TypeParam;
    const auto end = testing::EndOf(this->fake, [&] {
        // The comparison itself reports the fault, with no store needed. A place other than kSite
        // shows that the address in the message comes from this argument.
        CompareAt<U>(this->V(kQuietNaN), this->V(kOne), Place{0x0000, 0x02CF});
    });
    EXPECT_EQ(end.status, 207);
    EXPECT_EQ(end.message, "Runtime error 207 at 0000:02CF.\r\n");
}

TYPED_TEST(ArithmeticTest, ComparisonsOrderTheirOperands) {
    using U = TypeParam;
    EXPECT_EQ(CompareAt<U>(U::FromBits(kOne), U::FromBits(kTwo), kSite), Ordering::Less);
    EXPECT_EQ(CompareAt<U>(U::FromBits(kTwo), U::FromBits(kOne), kSite), Ordering::Greater);
    // The two zeros differ in their sign bit but compare equal, so a comparison of the bits would
    // be wrong here.
    EXPECT_EQ(CompareAt<U>(U::FromBits(kMinusZero), U::FromBits(kZero), kSite), Ordering::Equal);
}

// Several sticky flags can be set by the time a fault is reported, but a run ends with one code,
// so the order of precedence decides: 207, then 200, then 205.
TEST(FaultCode, InvalidComesFirstThenZeroDivideThenOverflow) {
    EXPECT_EQ(FaultCode(0), 0);
    EXPECT_EQ(FaultCode(kFlagInexact | kFlagUnderflow | kFlagDenormal), 0);
    EXPECT_EQ(FaultCode(kFlagOverflow), 205);
    EXPECT_EQ(FaultCode(kFlagZeroDivide | kFlagOverflow), 200);
    EXPECT_EQ(FaultCode(kFlagInvalid | kFlagZeroDivide), 207);
    EXPECT_EQ(FaultCode(kFlagInvalid | kFlagZeroDivide | kFlagOverflow | kFlagInexact), 207);
}

}  // namespace
}  // namespace circle
