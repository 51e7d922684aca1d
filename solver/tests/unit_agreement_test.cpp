// The search on the software unit against the x87 unit for every n: the same trial
// radii, angle sums and decisions pass by pass, the same text for circle.out and the same
// trace lines. Labelled `long`; the shards run in parallel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/arithmetic/arithmetic_setup.h"
#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "solver/find_radius.h"
#include "solver/tests/shards.h"

// Only where there is an x87 unit to compare with.
#if CIRCLE_HAVE_X87
namespace circle {
namespace {

struct SearchRecord {
    std::vector<SearchPass> passes;
    std::string text;
    std::size_t traceLines = 0;
};

bool operator==(const SearchPass& a, const SearchPass& b) {
    return a.mid == b.mid && a.evaluated == b.evaluated && a.raisedLow == b.raisedLow &&
           (!a.evaluated || a.value == b.value);
}

class UnitAgreement : public ::testing::TestWithParam<int> {
  protected:
    template <class Unit>
    SearchRecord Search(int value) {
        ResetRunState();
        Unit::ClearFlags();
        testing::FakePlatform fake;
        fake.Install();
        StartUp();  // trace lines go to standard output, a character device
        n = static_cast<std::int16_t>(value);
        SearchRecord record;
        const Real6 lo = SearchRadius<Unit>([&](const SearchPass& pass) { record.passes.push_back(pass); });
        const RealText text = FormatReal<Unit>(LoadReal6<Unit>(lo), 2);
        record.text.assign(reinterpret_cast<const char*>(text.bytes), text.length);
        record.traceLines = fake.standardOutputWrites.size();
        return record;
    }
};

TEST_P(UnitAgreement, TheSoftwareUnitSearchesAsTheX87UnitDoes) {
    for (int value = testing::ShardStart(GetParam()); value <= testing::ShardEnd(GetParam()); ++value) {
        X87Unit::LoadControlWord();
        const SearchRecord x87 = Search<X87Unit>(value);
        const SearchRecord soft = Search<SoftUnit>(value);
        ASSERT_EQ(soft.passes.size(), x87.passes.size()) << "n = " << value;
        for (std::size_t pass = 0; pass < x87.passes.size(); ++pass)
            ASSERT_TRUE(soft.passes[pass] == x87.passes[pass]) << "n = " << value << ", pass " << pass + 1;
        ASSERT_EQ(soft.text, x87.text) << "n = " << value;
        ASSERT_EQ(soft.traceLines, x87.traceLines) << "n = " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, UnitAgreement, ::testing::Range(0, testing::kShardCount),
                         [](const ::testing::TestParamInfo<int>& shard) { return testing::ShardName(shard.param); });

}  // namespace
}  // namespace circle
#endif
