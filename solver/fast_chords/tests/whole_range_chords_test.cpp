// Every chord of every evaluated pass for n = 1..19999 through every kernel the processor
// has, against the exact path of each unit the host has (the software unit's, and the x87
// unit's where there is one), and every pass's sum: label `long`, in shards. Each shard
// reports its counts and the worst errors seen (in units of a double's last place), held
// to the steps' bounds; the chords that windows of 0 get wrong are the table of
// boundary_chords_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "runtime/arithmetic/soft/bit_copy.h"
#include "solver/fast_angle_sum.h"
#include "solver/fast_chords/chord_kernels.h"
#include "solver/fast_chords/lane_constants.h"
#include "solver/fast_chords/tests/boundary_chords.h"
#include "solver/fast_chords/tests/exact_chords.h"
#include "solver/tests/shards.h"

namespace circle {
namespace {

using fast_chords::ChordBatch;
using fast_chords::ChordSetup;
using fast_chords::kChordBatch;
using fast_chords::kChordWindows;

// CheckPass builds a second setup with these, which counts the chords a kernel would get wrong if
// it kept no margin at all.
constexpr fast_chords::ChordWindows kNoWindows{0, 0, 0};

// One tally belongs to one pair of path and kernel and grows over all passes of the shard. The
// worst errors are maxima of absolute distances starting at 0, so a step that was never measured
// reports 0.
struct KernelTally {
    std::int64_t chords = 0;
    std::int64_t exact = 0;
    std::int64_t wrong = 0;
    std::int64_t wrongWithoutWindows = 0;
    std::int64_t wrongSums = 0;
    double worstQuotient = 0;
    double worstTheta = 0;
    double worstTurned = 0;
};

// Whether a double lies within window units of a Real6 rounding boundary.
bool NearBoundary(double v, std::int64_t window) {
    // The offset is the signed distance, in units of the double's last place, from the midpoint of
    // the bits that Real6 drops.
    const std::int64_t offset =
        (soft::BitCopy<std::int64_t>(v) & fast_chords::kDroppedMask) - fast_chords::kDroppedHalf;
    // Both ends are included: a window of 3 takes offsets from -3 to 3, a window of 0 just the
    // boundary itself.
    return offset <= window && -offset <= window;
}

using testing::ExactPath;

// tallies[k] for kernel k against the path's exact chords.
void CheckPass(const ExactPath& path, Real6 x, std::int32_t last, std::vector<KernelTally>& tallies,
               std::vector<testing::ExactChord>& exact) {
    // The exact path and the kernels' setups both start from this value, so a difference between
    // them comes from the chord steps alone.
    const soft::Value twiceSquare = testing::TwiceSquareOf(x);
    // The caller's vector is reused between passes. Slot i holds chord i and slot 0 stays unused,
    // so last = 4 needs 5 slots.
    exact.resize(static_cast<std::size_t>(last) + 1);
    // Carried in index order, since rounded additions in another order could end in another sum,
    // and the comparison below is for equality.
    double exactSum = 0;
    for (std::int32_t i = 1; i <= last; ++i) {
        exact[static_cast<std::size_t>(i)] = path.chord(twiceSquare, i);
        exactSum = path.sumAfter(exactSum, exact[static_cast<std::size_t>(i)].angle);
    }
    const auto kernels = fast_chords::AvailableChordKernels();
    // The tallies must be in the order of the kernels and at least as many, because k indexes
    // both.
    for (std::size_t k = 0; k < kernels.size(); ++k) {
        KernelTally& tally = tallies[k];
        ChordSetup setup;
        ChordSetup bare;
        // A failed assertion returns from this function alone: the test is marked failed, the
        // kernels left for this pass go untallied, and the caller continues with the next pass.
        ASSERT_TRUE(ChordSetupOf(twiceSquare, kChordWindows, &setup));
        ASSERT_TRUE(ChordSetupOf(twiceSquare, kNoWindows, &bare));
        ChordBatch batch;
        ChordBatch bareBatch;
        // Batches start at chord 1 and the last one may run past the end, where the inner loop
        // ignores the surplus. With batches of 8 and last = 10 they would start at 1 and 9, and
        // the second would supply two chords.
        for (std::int32_t first = 1; first <= last; first += kChordBatch) {
            kernels[k].kernel(setup, first, batch);
            kernels[k].kernel(bare, first, bareBatch);
            for (int at = 0; at < kChordBatch && first + at <= last; ++at) {
                const testing::ExactChord& chord = exact[static_cast<std::size_t>(first + at)];
                ++tally.chords;
                const double size = std::abs(batch.quotient[at]);
                // Just the measured error is limited to these sizes; chords outside them are still
                // compared for equality below.
                if (size >= 0x1p-10 && size <= 1 - 0x1p-32)
                    tally.worstQuotient = std::max(tally.worstQuotient,
                                                   std::abs(testing::UnitsApart(batch.quotient[at], chord.quotient)));
                // The arctangent from a cosine that is certain, pi minus it from an arctangent
                // that is.
                if (batch.cosine[at] == chord.cosine && size >= 0x1p-10 && size <= 1 - 0x1p-32 &&
                    !NearBoundary(batch.quotient[at], kChordWindows.cosine)) {
                    // Both sides have the same cosine here, so the distance is the arctangent
                    // step's own error and none carried over from the quotient.
                    tally.worstTheta =
                        std::max(tally.worstTheta, std::abs(testing::UnitsApart(batch.theta[at], chord.theta)));
                    // A theta near a boundary could round the other way and pass its error on to
                    // the subtraction from pi, so it is left out.
                    if (chord.cosine < 0 && !NearBoundary(batch.theta[at], kChordWindows.angle))
                        tally.worstTurned =
                            std::max(tally.worstTurned, std::abs(testing::UnitsApart(batch.turned[at], chord.turned)));
                }
                // Only chords the kernel did not flag count here. The number is printed, but no
                // expectation is set on it.
                if (bareBatch.exact[at] == 0 &&
                    (bareBatch.cosine[at] != chord.cosine || bareBatch.angle[at] != chord.angle)) {
                    ++tally.wrongWithoutWindows;
                }
                // A flagged chord is not judged by the kernel's values. The jump comes after the
                // measurements above, so flagged chords still count towards the worst errors.
                if (batch.exact[at] != 0) {
                    ++tally.exact;
                    continue;
                }
                if (batch.cosine[at] != chord.cosine || batch.angle[at] != chord.angle) ++tally.wrong;
            }
        }
        // The sum goes through the fast path as a whole, flagged chords included, and must equal
        // the exact sum to the last bit.
        const soft::Value sum = path.fastSum(kernels[k].kernel, kChordWindows, twiceSquare, last, nullptr);
        if (testing::DoubleOfReal6Value(sum) != exactSum) ++tally.wrongSums;
    }
}

class WholeRangeChords : public ::testing::TestWithParam<int> {};

// Runs one shard: each evaluated radius of each n goes through CheckPass once per path, and the
// tallies are printed and judged after the last pass.
TEST_P(WholeRangeChords, AreThoseOfTheExactPath) {
    const auto kernels = fast_chords::AvailableChordKernels();
    const auto paths = testing::ExactPaths();
    // Indexed by path first, then by kernel, as CheckPass expects its row.
    std::vector<std::vector<KernelTally>> tallies(paths.size(), std::vector<KernelTally>(kernels.size()));
    std::vector<testing::ExactChord> exact;
    std::int64_t passes = 0;
    // The shard's range is cut to the values of n that have evaluated passes. If nothing is left,
    // first exceeds last and the counts stay 0.
    const int first = std::max(1, testing::ShardStart(GetParam()));
    const int last = std::min(testing::kFirstWithoutEvaluation - 1, testing::ShardEnd(GetParam()));
    // Done once per path, before the first chord is asked of it.
    for (const ExactPath& path : paths) path.prepare();
    for (int value = first; value <= last; ++value) {
        for (const Real6 x : testing::EvaluatedRadii(value)) {
            for (std::size_t p = 0; p < paths.size(); ++p) CheckPass(paths[p], x, value, tallies[p], exact);
            // Counts a radius once, however many paths and kernels it is checked on.
            ++passes;
        }
    }
    for (std::size_t p = 0; p < paths.size(); ++p) {
        for (std::size_t k = 0; k < kernels.size(); ++k) {
            const KernelTally& t = tallies[p][k];
            const char* unit = paths[p].unit;
            // Printed before the expectations, which do not stop the test, so the figures of every
            // pair appear even when one fails.
            std::printf(
                "tally %s %s n %d..%d passes %lld chords %lld exact %lld wrong %lld wrong-without-windows %lld "
                "wrong-sums %lld worst-quotient %.4f worst-theta %.4f worst-turned %.4f\n",
                unit, kernels[k].name, first, last, static_cast<long long>(passes), static_cast<long long>(t.chords),
                static_cast<long long>(t.exact), static_cast<long long>(t.wrong),
                static_cast<long long>(t.wrongWithoutWindows), static_cast<long long>(t.wrongSums), t.worstQuotient,
                t.worstTheta, t.worstTurned);
            EXPECT_EQ(t.wrong, 0) << unit << " " << kernels[k].name;
            EXPECT_EQ(t.wrongSums, 0) << unit << " " << kernels[k].name;
            EXPECT_LE(t.worstQuotient, testing::StepBound(testing::ChordStep::kCosine));
            EXPECT_LE(t.worstTheta, testing::StepBound(testing::ChordStep::kAngle));
            EXPECT_LE(t.worstTurned, testing::StepBound(testing::ChordStep::kAnglePlusPi));
        }
    }
}

// The range excludes its end, so the shards are 0 to kShardCount - 1.
INSTANTIATE_TEST_SUITE_P(Shards, WholeRangeChords, ::testing::Range(0, testing::kShardCount),
                         [](const ::testing::TestParamInfo<int>& shard) { return testing::ShardName(shard.param); });

}  // namespace
}  // namespace circle
