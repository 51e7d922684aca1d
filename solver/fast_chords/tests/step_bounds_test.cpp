// Each step of a chord in double arithmetic (chord_lanes.h) held to its error bound against
// the software unit, on operands drawn from that step's own domain, in the lanes of both
// families of kernels (every kernel gives its family's doubles bit for bit: the
// ChordKernels tests). The errors are in units of the last place of the step's double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "solver/angle_sum.h"
#include "solver/fast_angle_sum.h"
#include "solver/fast_chords/chord_kernels.h"
#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/tests/arc_tangent_fit.h"
#include "solver/fast_chords/tests/boundary_chords.h"
#include "solver/fast_chords/tests/chord_families.h"
#include "solver/fast_chords/tests/exact_chords.h"

namespace circle {
namespace {

using testing::ChordFamily;
using testing::ChordStep;

constexpr int kSamples = 400000;
constexpr std::int32_t kLongestChord = 32767 + fast_chords::kChordBatch;
// The reduction's borders, where PairAngle turns its pair: y / x at tan(pi/8) and at
// 1 / tan(pi/8).
constexpr double kTanEighthPi = fast_chords::kTanEighthPi;

// Draws from a generator of fixed output (the same operands on every host), as doubles
// built from its bits.
class Operands {
  public:
    std::uint64_t Bits() { return bits_(); }
    // In [0, 1).
    double Fraction() { return std::ldexp(static_cast<double>(Bits() >> 11), -53); }
    bool Coin() { return (Bits() & 1) != 0; }
    // A cosine's size in [2^-10, 1 - 2^-32], a third of them spread evenly in the
    // logarithm of the size, a third in that of 1 - size, and a third where the angle of
    // the pair (sine, cosine) lies near a border of the arctangent's reduction.
    double CosineSize() {
        switch (Bits() % 3) {
            case 0:
                return std::exp2(-10 * Fraction());
            case 1:
                return 1 - std::exp2(-2 - 30 * Fraction());
            default: {
                const double border = Coin() ? kTanEighthPi : 1 / kTanEighthPi;
                const double t = border * (1 + (Fraction() - 0.5) * 0x1p-20);
                return 1 / std::sqrt(1 + t * t);
            }
        }
    }
    // A Real6 cosine of either sign: the size above, its bits beyond a Real6's cleared.
    double Cosine() { return (Coin() ? -1 : 1) * Real6Of(CosineSize()); }

    static double Real6Of(double v) {
        return fast_chords::ScalarLanes::Value(fast_chords::ScalarLanes::Bits(v) & ~fast_chords::kDroppedMask);
    }

  private:
    std::mt19937_64 bits_{0x5eed};
};

struct Worst {
    double units = 0;
    double at = 0;

    void Add(double error, double operand) {
        if (std::abs(error) > units) {
            units = std::abs(error);
            at = operand;
        }
    }
};

bool InRange(soft::Value cosine) {
    const double size = std::abs(testing::DoubleOfReal6Value(cosine));
    return size >= fast_chords::kSmallestCosine && size <= fast_chords::kLargestCosine;
}

soft::Value UnitValue(double v) { return testing::ValueOfDouble(v); }

template <class L>
double Sine(double cosine) {
    return L::Sqrt(fast_chords::OneMinusSquare<L>(cosine));
}

soft::Value UnitSine(double cosine) { return SoftUnit::SquareRoot(SoftUnit::OneMinusSquare(UnitValue(cosine))); }

constexpr char kWiderDoubles[] = "doubles evaluated wider here: every chord takes the exact path";

template <class Family>
class StepBounds : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!kFastChordsApply) GTEST_SKIP() << kWiderDoubles;
        if (Family::value == ChordFamily::kFused && !testing::HasFusedMultiplyAdd())
            GTEST_SKIP() << "no fused multiply-add on this processor";
    }
    void Report(const char* step, const Worst& worst, double bound) {
        RecordProperty(step, std::to_string(worst.units));
        std::printf("%s %s: worst %.4f units (bound %.2f) at %a\n", testing::FamilyName(Family::value), step,
                    worst.units, bound, worst.at);
        EXPECT_LE(worst.units, bound) << step << " at " << worst.at;
    }

    using Lanes = testing::FamilyLanes<Family::value>;
    Operands operands;
};

template <ChordFamily kFamily>
using FamilyTag = std::integral_constant<ChordFamily, kFamily>;
using Families = ::testing::Types<FamilyTag<ChordFamily::kFused>, FamilyTag<ChordFamily::kSplit>>;
TYPED_TEST_SUITE(StepBounds, Families);

// 1. The quotient (T - i^2) / T from T = 2x^2 split into two doubles, against the unit's
// quotient: any chord up to the longest a batch holds, any 64-bit T whose cosine the
// bounds take.
TYPED_TEST(StepBounds, TheCosinesQuotient) {
    using L = typename TestFixture::Lanes;
    Worst worst;
    for (int k = 0; k < kSamples; ++k) {
        const auto chord = static_cast<std::int32_t>(1 + this->operands.Bits() % kLongestChord);
        const double square = static_cast<double>(chord) * chord;
        const double sign = this->operands.Coin() ? -1 : 1;
        soft::Value twiceSquare = UnitValue(square / (1 - sign * this->operands.CosineSize()));
        twiceSquare.significand |= this->operands.Bits() & 0x7FF;  // the bits below a double's
        const soft::Value exact = angle_sum_detail::CosineOf<SoftUnit>(chord, twiceSquare);
        if (!InRange(exact)) continue;
        fast_chords::ChordSetup setup;
        ASSERT_TRUE(ChordSetupOf(twiceSquare, fast_chords::kChordWindows, &setup));
        const double quotient = fast_chords::CosineQuotient<L>(setup, static_cast<double>(chord));
        worst.Add(testing::UnitsApart(quotient, exact), quotient);
    }
    this->Report("quotient", worst, testing::StepBound(ChordStep::kCosine));
}

// 2. 1 - c^2 of a stored cosine, against the unit's: within 2u.
TYPED_TEST(StepBounds, OneMinusTheSquare) {
    using L = typename TestFixture::Lanes;
    Worst worst;
    for (int k = 0; k < kSamples; ++k) {
        const double cosine = this->operands.Cosine();
        const double computed = fast_chords::OneMinusSquare<L>(cosine);
        worst.Add(testing::UnitsApart(computed, SoftUnit::OneMinusSquare(UnitValue(cosine))), cosine);
    }
    this->Report("one minus the square", worst, 2);
}

// 3. The sine, the root of step 2's double, against the unit's root of its own: within
// 2.01u.
TYPED_TEST(StepBounds, TheSine) {
    using L = typename TestFixture::Lanes;
    Worst worst;
    for (int k = 0; k < kSamples; ++k) {
        const double cosine = this->operands.Cosine();
        worst.Add(testing::UnitsApart(Sine<L>(cosine), UnitSine(cosine)), cosine);
    }
    this->Report("sine", worst, 2.01);
}

// 4. The angle of the pair (sine, |c|), the sine as step 3 gives it, against the unit's
// arctangent of their quotient: within 6.32u and the unit's 0.01u. And the whole chain
// from the stored cosine, against the unit's arctangent of its tangent: within 8.34u.
TYPED_TEST(StepBounds, TheAngleOfThePair) {
    using L = typename TestFixture::Lanes;
    Worst pair;
    Worst chain;
    for (int k = 0; k < kSamples; ++k) {
        const double size = std::abs(this->operands.Cosine());
        const double sine = Sine<L>(size);
        const double theta = fast_chords::PairAngle<L>(sine, size);
        pair.Add(testing::UnitsApart(theta,
                                     SoftUnit::PositiveArcTangent(SoftUnit::Divide(UnitValue(sine), UnitValue(size)))),
                 size);
        chain.Add(
            testing::UnitsApart(theta, SoftUnit::PositiveArcTangent(SoftUnit::Divide(UnitSine(size), UnitValue(size)))),
            size);
    }
    this->Report("pair angle", pair, 6.33);
    this->Report("angle from the cosine", chain, testing::StepBound(ChordStep::kAngle));
}

// 5. pi - theta6 for a stored arctangent -theta6 of a negative cosine, against the unit's
// sum of the arctangent and pi: theta6 a Real6 from 2^-16 (a cosine of -1 + 2^-32 has
// 2^-15.5) to pi/2.
TYPED_TEST(StepBounds, PiMinusTheAngle) {
    using L = typename TestFixture::Lanes;
    Worst worst;
    for (int k = 0; k < kSamples; ++k) {
        const double theta = Operands::Real6Of(std::exp2(-16 + 16.65 * this->operands.Fraction()));
        if (theta >= 1.5707963267948966) continue;
        const double computed = fast_chords::PiMinus<L>(theta);
        worst.Add(testing::UnitsApart(computed, SoftUnit::Add(UnitValue(-theta), SoftUnit::FromBits(kPi))), theta);
    }
    this->Report("pi minus the angle", worst, testing::StepBound(ChordStep::kAnglePlusPi));
}

// The polynomial's coefficients are those of its fit, bit for bit (the fit's exact sums
// and products need each operation rounded once to a double).
TEST(ArcTangentTerms, AreThoseOfTheFitAtTheChebyshevNodes) {
    if (!kFastChordsApply) GTEST_SKIP() << kWiderDoubles;
    const auto fitted = testing::FittedArcTangentTerms();
    for (int k = 0; k < fast_chords::kArcTangentTermCount; ++k)
        EXPECT_EQ(fitted[static_cast<std::size_t>(k)], fast_chords::kArcTangentTerms[k]) << "term " << k;
}

// The windows are the whole parts of the bounds: a value decided lies window + 1 units
// or more from a boundary, beyond its step's error.
TEST(ChordWindows, AreTheWholePartsOfTheBounds) {
    EXPECT_EQ(fast_chords::kChordWindows.cosine, std::floor(testing::StepBound(ChordStep::kCosine)));
    EXPECT_EQ(fast_chords::kChordWindows.angle, std::floor(testing::StepBound(ChordStep::kAngle)));
    EXPECT_EQ(fast_chords::kChordWindows.anglePlusPi, std::floor(testing::StepBound(ChordStep::kAnglePlusPi)));
}

}  // namespace
}  // namespace circle
