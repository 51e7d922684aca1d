// The search in-process for every n from -32768 to 32767, in shards that ctest runs in
// parallel; each shard also runs the n before its range, so that the monotony of the
// result is checked across the shards' borders.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "solver/find_radius.h"
#include "solver/tests/known_runs/known_runs.h"
#include "solver/tests/shards.h"

namespace circle {
namespace {

using testing::kFirstWithoutEvaluation;
using testing::ShardEnd;
using testing::ShardStart;

// The unit the search runs on: the x87 unit where the processor has one.
#if CIRCLE_HAVE_X87
using SearchUnit = X87Unit;
#else
using SearchUnit = SoftUnit;
#endif

// The exact value of a Real6: long double holds at least the 40 bits of its significand.
static_assert(LDBL_MANT_DIG >= 40);
long double ExactLongDouble(Real6 r) {
    const Extended x = Real6ToExtended(r);
    const long double magnitude =
        std::ldexp(static_cast<long double>(x.significand), ExponentField(x) - kExtendedExponentBias - 63);
    return SignBit(x) ? -magnitude : magnitude;
}

constexpr int kFirstAtTheTop = 354;

struct SearchOutcome {
    long double radius;
    std::string text;
    int passes = 0;
    int evaluations = 0;      // trace lines written
    int diametersAboveN = 0;  // passes whose trial diameter exceeds n
};

class WholeRange : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ResetRunState();
        SearchUnit::ClearFlags();
        fake.Install();
        StartUp();  // trace lines go to standard output, a character device
    }

    SearchOutcome Search(int value) {
        n = static_cast<std::int16_t>(value);
        fake.standardOutputWrites.clear();
        fake.standardOutput.clear();
        fake.requests.clear();
        SearchOutcome outcome;
        const Real6 lo = SearchRadius<SearchUnit>([&](const SearchPass& pass) {
            ++outcome.passes;
            const long double diameter = 2 * ExactLongDouble(pass.mid);
            EXPECT_EQ(pass.evaluated, diameter > value) << "n = " << value << ", pass " << outcome.passes;
            if (diameter > value) ++outcome.diametersAboveN;
        });
        outcome.radius = ExactLongDouble(lo);
        const RealText text = FormatReal<SearchUnit>(LoadReal6<SearchUnit>(lo), 2);
        outcome.text.assign(reinterpret_cast<const char*>(text.bytes), text.length);
        const std::string line = std::to_string(value) + "\r\n";
        outcome.evaluations = static_cast<int>(fake.standardOutputWrites.size());
        for (const auto& write : fake.standardOutputWrites) EXPECT_EQ(testing::Text(write), line) << "n = " << value;
        return outcome;
    }

    testing::FakePlatform fake;
};

// With CIRCLE_WHOLE_RANGE_LISTING naming a directory, each shard also writes there a
// line per n, "n circle.out-text evaluations", to compare builds for other systems with.
std::ofstream Listing(int shard) {
    const char* directory = std::getenv("CIRCLE_WHOLE_RANGE_LISTING");
    if (directory == nullptr) return {};
    return std::ofstream(std::string(directory) + "/" + testing::ShardName(shard) + ".txt", std::ios::binary);
}

TEST_P(WholeRange, EverySearchHoldsTheSearchsProperties) {
    const int first = ShardStart(GetParam());
    const int last = ShardEnd(GetParam());
    std::ofstream listing = Listing(GetParam());
    long double previous = first > kLowestN ? Search(first - 1).radius : 0;
    for (int value = first; value <= last; ++value) {
        const SearchOutcome outcome = Search(value);
        ASSERT_EQ(outcome.passes, 20) << "n = " << value;
        // lo = k * 625 / 65536 with 0 <= k < 2^20
        const long double scaled = outcome.radius * 65536;
        ASSERT_EQ(scaled, std::floor(scaled)) << "n = " << value;
        ASSERT_EQ(std::fmod(scaled, 625.0L), 0.0L) << "n = " << value;
        ASSERT_LT(scaled / 625, 1048576.0L) << "n = " << value;
        ASSERT_GE(outcome.radius, previous) << "n = " << value;
        // One evaluation, so one trace line, per pass whose trial diameter exceeds n.
        const int expectedEvaluations = value <= 0                         ? 20
                                        : value >= kFirstWithoutEvaluation ? 0
                                                                           : outcome.diametersAboveN;
        ASSERT_EQ(outcome.evaluations, expectedEvaluations) << "n = " << value;
        ASSERT_TRUE(value < kFirstAtTheTop || outcome.text == "9999.99") << "n = " << value << ": " << outcome.text;
        for (const testing::KnownRadius& known : testing::kKnownRadii) {
            if (known.n != value) continue;
            EXPECT_EQ(outcome.text, known.radius) << "n = " << value;
            EXPECT_EQ(outcome.evaluations, known.traceLines) << "n = " << value;
        }
        if (::testing::Test::HasFailure()) return;
        if (listing.is_open()) listing << value << ' ' << outcome.text << ' ' << outcome.evaluations << '\n';
        previous = outcome.radius;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, WholeRange, ::testing::Range(0, testing::kShardCount),
                         [](const ::testing::TestParamInfo<int>& shard) { return testing::ShardName(shard.param); });

}  // namespace
}  // namespace circle
