// Every chord kernel the processor has against the exact path of each unit the host has
// (the software unit's, and the x87 unit's where there is one), chord by chord: over
// passes across the range of n, over chords whose values meet Real6 rounding boundaries
// (which windows of 0 get wrong), and the sums they make.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "solver/fast_angle_sum.h"
#include "solver/fast_chords/chord_kernels.h"
#include "solver/fast_chords/double_arc_tangent.h"
#include "solver/fast_chords/scalar_lanes.h"
#include "solver/fast_chords/tests/available_kernels.h"
#include "solver/fast_chords/tests/boundary_chords.h"
#include "solver/fast_chords/tests/exact_chords.h"

namespace circle {
namespace {

using fast_chords::ChordBatch;
using fast_chords::ChordSetup;
using fast_chords::ChordWindows;
using fast_chords::kChordBatch;
using fast_chords::kChordWindows;
using fast_chords::NamedChordKernel;

constexpr ChordWindows kNoWindows{0, 0, 0};

struct Pass {
    Real6 x;
    std::int32_t n;
};

// A sample of n across the range: the small ones, the ends of the result ranges, and
// every 997th.
std::vector<Pass> SampledPasses() {
    std::vector<int> values{1, 2, 3, 4, 5, 10, 100, 353, 354, 10000, 19999};
    for (int value = 7; value < 20000; value += 997) values.push_back(value);
    std::vector<Pass> passes;
    for (const int value : values)
        for (const Real6 x : testing::EvaluatedRadii(value)) passes.push_back({x, value});
    return passes;
}

const std::vector<Pass>& Sample() {
    static const std::vector<Pass> passes = SampledPasses();
    return passes;
}

using testing::ExactPath;

struct KernelOnUnit {
    NamedChordKernel named;
    const ExactPath* path;
};

std::vector<KernelOnUnit> KernelsOnUnits() {
    std::vector<KernelOnUnit> all;
    for (const ExactPath& path : testing::ExactPaths())
        for (const NamedChordKernel& named : fast_chords::AvailableChordKernels()) all.push_back({named, &path});
    return all;
}

struct Mismatches {
    std::int64_t chords = 0;
    std::int64_t exact = 0;
    std::int64_t wrong = 0;
    std::string first;
};

// Chords first .. first + count - 1 of a pass through a kernel, against a unit's exact path.
void CompareChords(const KernelOnUnit& kernel, const ChordWindows& windows, Real6 x, std::int32_t first,
                   std::int32_t count, Mismatches& result) {
    const soft::Value twiceSquare = testing::TwiceSquareOf(x);
    ChordSetup setup;
    ASSERT_TRUE(ChordSetupOf(twiceSquare, windows, &setup));
    ChordBatch batch;
    for (std::int32_t start = first; start < first + count; start += kChordBatch) {
        kernel.named.kernel(setup, start, batch);
        for (int at = 0; at < kChordBatch && start + at < first + count; ++at) {
            ++result.chords;
            if (batch.exact[at] != 0) {
                ++result.exact;
                continue;
            }
            const testing::ExactChord exact = kernel.path->chord(twiceSquare, start + at);
            if (batch.cosine[at] == exact.cosine && batch.angle[at] == exact.angle) continue;
            if (result.wrong++ == 0)
                result.first =
                    "x = " + std::to_string(Real6ToExtended(x).significand) + ", chord " + std::to_string(start + at);
        }
    }
}

}  // namespace
}  // namespace circle

namespace circle {
namespace {

void PrintTo(const KernelOnUnit& kernel, std::ostream* out) {
    *out << kernel.named.name << " on " << kernel.path->unit;
}

class ChordKernels : public ::testing::TestWithParam<KernelOnUnit> {
  protected:
    void SetUp() override {
        if (!kFastChordsApply) GTEST_SKIP() << "doubles evaluated wider here: every chord takes the exact path";
        GetParam().path->prepare();
    }
};

TEST_P(ChordKernels, GiveTheExactPathsValuesOverASampleOfPasses) {
    Mismatches result;
    for (const Pass& pass : Sample()) CompareChords(GetParam(), kChordWindows, pass.x, 1, pass.n, result);
    EXPECT_EQ(result.wrong, 0) << result.first;
    // The windows leave a few chords in a thousand to the exact path.
    EXPECT_GT(result.chords, 1000000);
    EXPECT_LT(result.exact * 100, result.chords) << result.exact << " of " << result.chords;
}

// Each kernel's doubles are those of one family's lanes.
TEST_P(ChordKernels, AreOfOneFamily) {
    const std::optional<testing::ChordFamily> family = testing::FamilyOf(GetParam().named.kernel);
    ASSERT_TRUE(family.has_value()) << "a kernel whose doubles are those of neither family";
    RecordProperty("family", testing::FamilyName(*family));
}

// The rows of the table of boundary chords (the chords of the whole range of n that
// windows of 0 get wrong) for the kernel's family on the unit of its exact path.
std::vector<testing::BoundaryChord> RowsFor(const KernelOnUnit& kernel) {
    std::vector<testing::BoundaryChord> rows;
    const std::optional<testing::ChordFamily> family = testing::FamilyOf(kernel.named.kernel);
    const testing::ChordUnit unit =
        std::string(kernel.path->unit) == "x87" ? testing::ChordUnit::kX87 : testing::ChordUnit::kSoftware;
    for (const testing::BoundaryChord& row : testing::kBoundaryChords)
        if (family == row.family && row.unit == unit) rows.push_back(row);
    return rows;
}

std::string RowName(const testing::BoundaryChord& row) {
    return "n " + std::to_string(row.n) + ", chord " + std::to_string(row.chord);
}

TEST_P(ChordKernels, LeaveChordsNearABoundaryToTheExactPath) {
    const std::vector<testing::BoundaryChord> rows = RowsFor(GetParam());
    ASSERT_FALSE(rows.empty());
    for (const testing::BoundaryChord& row : rows) {
        Mismatches result;
        CompareChords(GetParam(), kChordWindows, row.x, row.chord, 1, result);
        EXPECT_EQ(result.wrong, 0) << RowName(row);
    }
}

// Each row as the table gives it: wrong without windows, its step's double `offset` units
// from the boundary and the unit's value `distance` from it on the other side, so that the
// step's error, their sum, lies within its bound (chord_lanes.h).
TEST_P(ChordKernels, GetChordsNearABoundaryWrongWithoutWindows) {
    for (const testing::BoundaryChord& row : RowsFor(GetParam())) {
        SCOPED_TRACE(RowName(row));
        Mismatches result;
        CompareChords(GetParam(), kNoWindows, row.x, row.chord, 1, result);
        EXPECT_EQ(result.wrong, 1);
        const soft::Value twiceSquare = testing::TwiceSquareOf(row.x);
        ChordSetup setup;
        ASSERT_TRUE(ChordSetupOf(twiceSquare, kNoWindows, &setup));
        ChordBatch batch;
        GetParam().named.kernel(setup, row.chord, batch);
        const testing::ExactChord exact = GetParam().path->chord(twiceSquare, row.chord);
        const double computed[] = {batch.quotient[0], batch.theta[0], batch.turned[0]};
        const soft::Value unit[] = {exact.quotient, exact.theta, exact.turned};
        const auto step = static_cast<std::size_t>(row.step);
        EXPECT_EQ(testing::BoundaryOffset(computed[step]), row.offset);
        EXPECT_NEAR(testing::BoundaryDistance(unit[step]), row.distance, 0.00005);
        EXPECT_LE(row.distance + static_cast<double>(row.offset), testing::StepBound(row.step));
    }
}

// The sum of every pass of the sample as AngleSum's loop makes it on the exact path.
TEST_P(ChordKernels, MakeTheExactPathsSums) {
    for (const Pass& pass : Sample()) {
        const soft::Value twiceSquare = testing::TwiceSquareOf(pass.x);
        const ExactPath& path = *GetParam().path;
        double exact = 0;
        for (std::int32_t i = 1; i <= pass.n; ++i) exact = path.sumAfter(exact, path.chord(twiceSquare, i).angle);
        FastSumCounts counts;
        const soft::Value sum = path.fastSum(GetParam().named.kernel, kChordWindows, twiceSquare, pass.n, &counts);
        ASSERT_EQ(testing::DoubleOfReal6Value(sum), exact) << "n = " << pass.n;
        ASSERT_EQ(counts.chords, pass.n);
    }
}

// Named by kernel, and by unit where it is not the software unit's exact path.
INSTANTIATE_TEST_SUITE_P(Available, ChordKernels, ::testing::ValuesIn(KernelsOnUnits()),
                         [](const ::testing::TestParamInfo<KernelOnUnit>& kernel) {
                             const std::string unit = kernel.param.path->unit;
                             return std::string(kernel.param.named.name) + (unit == "software" ? "" : "_" + unit);
                         });

#if CIRCLE_VECTOR_CHORDS
// The kernels found from the processor's cpuid answers are those the compiler's own
// run-time finds (which probes at load: the product does not link it).
TEST(ChordKernelChoice, FindsTheKernelsTheCompilersProbeFinds) {
    __builtin_cpu_init();
    std::vector<std::string> expected;
    if (__builtin_cpu_supports("avx512f")) expected.push_back("avx512");
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) expected.push_back("avx2");
    expected.push_back("sse2");
    expected.push_back("scalar");
    std::vector<std::string> found;
    for (const NamedChordKernel& kernel : fast_chords::AvailableChordKernels()) found.push_back(kernel.name);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(fast_chords::ChosenChordKernel(), fast_chords::AvailableChordKernels().front().kernel);
}
#endif

// The arctangent's error bounds, against the software unit's arctangent (within 2^-61 of
// the true one): the polynomial within 1.6 units of the result's last place over
// |z| <= tan(pi/8), and the angle of a pair within 6.32.
TEST(DoubleArcTangent, StaysWithinItsBounds) {
    using fast_chords::ScalarLanes;
    constexpr int kSteps = 200000;
    double worstSmall = 0;
    for (int k = 1; k <= kSteps; ++k) {
        const double z = fast_chords::kTanEighthPi * k / kSteps;
        const soft::Value exact = SoftUnit::PositiveArcTangent(testing::ValueOfDouble(z));
        worstSmall =
            std::max(worstSmall, std::abs(testing::UnitsApart(fast_chords::SmallArcTangent<ScalarLanes>(z), exact)));
    }
    EXPECT_LE(worstSmall, 1.6);
    double worstPair = 0;
    for (int k = 1; k <= kSteps; ++k) {
        const double y = 1 + std::ldexp(static_cast<double>(k), -17) * 3;  // y / x from about 1/5 to 5
        const double x = 5 - std::ldexp(static_cast<double>(k), -17) * 3;
        const soft::Value exact =
            SoftUnit::PositiveArcTangent(SoftUnit::Divide(testing::ValueOfDouble(y), testing::ValueOfDouble(x)));
        worstPair =
            std::max(worstPair, std::abs(testing::UnitsApart(fast_chords::PairAngle<ScalarLanes>(y, x), exact)));
    }
    EXPECT_LE(worstPair, 6.32);
    RecordProperty("worstSmall", std::to_string(worstSmall));
    RecordProperty("worstPair", std::to_string(worstPair));
}

}  // namespace
}  // namespace circle
