// The radius search pass by pass, and the angle sum's edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/testing/arithmetic_units/arithmetic_units.h"
#include "runtime/testing/exact_extended/exact_extended.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "solver/find_radius.h"
#include "solver/tests/known_runs/known_runs.h"

namespace circle {
namespace {

using testing::NearestExtended;
using testing::Text;

Real6 RealOf(Extended x) {
    Real6 r{};
    EXPECT_TRUE(ExtendedToReal6(x, &r));
    return r;
}

Real6 RealOf(const char* decimal) { return RealOf(NearestExtended(decimal)); }

template <class Unit>
class SearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRunState();
        Unit::ClearFlags();
        fake.Install();
        StartUp();  // StdOutput on standard output, a character device
    }
    void TearDown() override { Unit::ClearFlags(); }

    std::vector<std::string> TraceLines() {
        std::vector<std::string> lines;
        for (const auto& w : fake.standardOutputWrites) lines.push_back(Text(w));
        return lines;
    }
    static std::string SixDecimals(Real6 r) {
        const RealText text = FormatReal<Unit>(LoadReal6<Unit>(r), 6);
        return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
    }

    testing::FakePlatform fake;
};

TYPED_TEST_SUITE(SearchTest, testing::ArithmeticUnits);

TYPED_TEST(SearchTest, FindsTheRadiusForFiveChordsPassByPass) {
    n = 5;
    std::vector<SearchPass> passes;
    const Real6 lo = SearchRadius<TypeParam>([&](const SearchPass& pass) { passes.push_back(pass); });
    ASSERT_EQ(passes.size(), std::size(testing::kPassesOfFive));
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const testing::FivePass& row = testing::kPassesOfFive[i];
        EXPECT_EQ(passes[i].mid, RealOf(row.mid)) << "pass " << i + 1;
        EXPECT_EQ(passes[i].evaluated, row.angleSum[0] != '\0') << "pass " << i + 1;
        if (passes[i].evaluated) {
            EXPECT_EQ(this->SixDecimals(passes[i].value), row.angleSum) << "pass " << i + 1;
        }
        EXPECT_EQ(passes[i].raisedLow, row.raisedLow) << "pass " << i + 1;
    }
    EXPECT_EQ(lo, RealOf(testing::kRadiusOfFive));
    EXPECT_EQ(this->TraceLines(),
              std::vector<std::string>(static_cast<std::size_t>(testing::KnownRadiusOf(5).traceLines), "5\r\n"));
    EXPECT_EQ(StackInUse, 0);  // each AngleSum gave back its frame
}

TYPED_TEST(SearchTest, NoChordForNAtMostZeroButATraceLineOnEveryCall) {
    for (const std::int16_t count : {std::int16_t{0}, std::int16_t{-3}, std::int16_t{-32768}}) {
        n = count;
        this->fake.standardOutputWrites.clear();
        EXPECT_EQ(AngleSum<TypeParam>(RealOf("1")), kReal6Zero);
        EXPECT_EQ(AngleSum<TypeParam>(RealOf("5000")), kReal6Zero);
        const std::string line = std::to_string(count) + "\r\n";
        EXPECT_EQ(this->TraceLines(), (std::vector<std::string>{line, line}));
        EXPECT_EQ(StackInUse, 0);  // also on the early return
    }
}

// One chord of length 1 on the unit circle: cosine 0.5, angle pi/3, stored as a Real6.
TYPED_TEST(SearchTest, OneChordOnTheUnitCircleTurnsThroughAThirdOfPi) {
    n = 1;
    const testing::ExactValue pi = testing::ExactOf(kPi);
    testing::BigUnsigned threeTimes = pi.denominator;
    threeTimes.MultiplySmall(3);
    EXPECT_EQ(AngleSum<TypeParam>(RealOf("1")), RealOf(testing::NearestExtended(pi.numerator, threeTimes)));
}

// Radii on which a chord's expressions fault. The loop evaluates chords two at a time,
// so each row puts the first failing check where an evaluation in pairs could report
// another one: the run must end at the first check that fails chord by chord.
struct FailingSum {
    const char* name;
    Extended radius;
    std::int16_t count;
    bool zeroDividePending;  // a zero divide raised, and not yet checked, before the call
    std::uint8_t status;
    const char* message;
};

constexpr char kInvalidAtAngle[] = "Runtime error 207 at 0000:017A.\r\n";

const FailingSum kFailingSums[] = {
    // 2x^2 = 2^-125: chord 1's cosine is about -2^125, and the square root of 1 - cos^2
    // is invalid; chord 2's cosine, about -2^127, would not fit a Real6 (205 at its
    // cosine), but chord 1's angle is checked first.
    {"first_angle_before_second_cosine",
     {kExtendedIntegerBit, kExtendedExponentBias - 63},
     2,
     false,
     207,
     kInvalidAtAngle},
    // 2x^2 = 1.125: chord 1 is sound, chord 2 (cosine -2.56) fails at its angle.
    {"second_chord_of_a_pair", {0xC000000000000000ULL, kExtendedExponentBias - 1}, 2, false, 207, kInvalidAtAngle},
    // 2x^2 = 3.125: chords 1 and 2 are sound, the third, left over after the pair, fails.
    {"chord_after_the_pairs", {0xA000000000000000ULL, kExtendedExponentBias}, 3, false, 207, kInvalidAtAngle},
    // 2x^2 = 2^-141: chord 1's cosine, about -2^141, raises no fault but does not fit a
    // Real6: 205 at its store.
    {"cosine_beyond_a_real6",
     {kExtendedIntegerBit, kExtendedExponentBias - 71},
     2,
     false,
     205,
     "Runtime error 205 at 0000:0137.\r\n"},
    // A sound radius, but a zero divide already pending: the first check in the loop, at
    // chord 1's cosine, ends the run.
    {"fault_pending_before_the_loop",
     {kExtendedIntegerBit, kExtendedExponentBias},
     2,
     true,
     200,
     "Runtime error 200 at 0000:0137.\r\n"},
};

TYPED_TEST(SearchTest, AFaultInTheLoopEndsTheRunAtTheFirstFailingCheck) {
    using U = TypeParam;
    for (const FailingSum& row : kFailingSums) {
        SCOPED_TRACE(row.name);
        // Each row is a run of its own: the one before ended in a run-time error.
        ResetRunState();
        StartUp();
        this->fake.directBytes.clear();
        U::ClearFlags();
        n = row.count;
        const Real6 x = RealOf(row.radius);
        if (row.zeroDividePending) {
            const auto quotient = U::Divide(U::FromSingle(kSingleOne), U::FromBits(testing::Opaque({0, 0})));
            ASSERT_EQ(FaultCode(U::Flags(quotient)), kCodeDivisionByZero);
        }
        const testing::RunEnd end = testing::EndOf(this->fake, [&] { AngleSum<U>(x); });
        EXPECT_EQ(end.status, row.status);
        EXPECT_EQ(end.message, row.message);
    }
}

// The unit's flags after AngleSum are those its exact path leaves, chord by chord on the
// unit. On the rows whose 2x^2 is exact, no chord takes the exact path (each cosine lies
// well inside the kernels' range), so the inexact of the chords' own operations is the
// only flag either path raises; the last row starts with underflow pending, which both
// keep.
struct FlagRun {
    const char* radius;
    std::int16_t count;
    bool underflowPending;
};

const FlagRun kFlagRuns[] = {
    {"1000", 5, false},       {"1000", 200, false}, {"2", 2, false}, {"9999.9904632568359375", 5, false},
    {"9400.5", 18749, false}, {"1000", 5, true},
};

TYPED_TEST(SearchTest, AngleSumLeavesTheFlagsOfTheExactPath) {
    using U = TypeParam;
    for (const FlagRun& row : kFlagRuns) {
        SCOPED_TRACE(std::string(row.radius) + ", n = " + std::to_string(row.count));
        n = row.count;
        const Real6 x = RealOf(row.radius);
        const auto start = [&] {
            U::ClearFlags();
            if (row.underflowPending) {
                const auto tiny = U::FromBits(testing::Opaque({kExtendedIntegerBit, 1}));
                ASSERT_NE(U::Flags(U::Multiply(tiny, tiny)) & kFlagUnderflow, 0);
            }
        };
        start();
        const Real6 sum = AngleSum<U>(x);
        const std::uint8_t flags = U::Flags(LoadReal6<U>(sum));
        start();
        const auto radius = LoadReal6<U>(x);
        const auto twiceSquare = U::Multiply(U::Multiply(radius, radius), U::FromSingle(kSingleTwo));
        auto exact = LoadReal6<U>(kReal6Zero);
        for (std::int32_t i = 1; i <= row.count; ++i) exact = angle_sum_detail::AddChordApart<U>(exact, i, twiceSquare);
        EXPECT_EQ(flags, U::Flags(exact));
        EXPECT_EQ(sum, StoreReal6<U>(exact, kStoreSum));
    }
}

#if CIRCLE_HAVE_X87
// The angle sums against the library's long double functions on the x87 unit.
long double LongDoubleOf(Real6 r) { return X87Unit::FromBits(Real6ToExtended(r)); }

// Chords 1 and 2 on a circle of radius just above 1: the second has a cosine just above
// -1, and its angle, just below pi, comes through the branch that adds pi.
TYPED_TEST(SearchTest, AChordAlmostADiameterAddsPi) {
    n = 2;
    const Real6 x = RealOf("1.00000095367431640625");  // 1 + 2^-20
    const long double r = LongDoubleOf(x);
    const long double expected = 2 * std::asin(0.5L / r) + 2 * std::asin(1.0L / r);
    const long double got = LongDoubleOf(AngleSum<TypeParam>(x));
    EXPECT_GT(got, 3.14L + 1.04L);
    EXPECT_LT(std::fabs(got - expected), 1e-9L);
}

// Radius near 10000: the cosines lie within about 5e-9 of 1, and their rounding to Real6
// moves the small angles in their fifth significant digit. The sum is that of the
// angles of the rounded cosines.
TYPED_TEST(SearchTest, LargeRadiiUseTheRoundedCosine) {
    n = 5;
    const Real6 x = RealOf("9999.9904632568359375");
    const long double r = LongDoubleOf(x);
    long double fromRounded = 0;
    long double fromExact = 0;
    for (int i = 1; i <= 5; ++i) {
        const long double cosine = (2 * r * r - i * i) / (2 * r * r);
        const long double stored = LongDoubleOf(RealOf(X87Unit::ToBits(cosine)));
        fromRounded += std::acos(stored);
        fromExact += std::acos(cosine);
    }
    const long double got = LongDoubleOf(AngleSum<TypeParam>(x));
    EXPECT_LT(std::fabs(got - fromRounded), fromRounded * 1e-10L);
    EXPECT_GT(std::fabs(got - fromExact), fromExact * 1e-6L);
}
#endif

}  // namespace
}  // namespace circle
