// Breaks at random moments of the whole life of circle and circle-trace: a run ends with
// its own status and bytes, or with 255 and every message whole, or, for a break before
// the run's start (the pre-initialisation hook), by SIGINT with nothing written.
#include <gtest/gtest.h>

#include "solver/tests/breaks_at_random_moments/breaks_at_random_moments.h"

namespace circle::testing {
namespace {

constexpr int kRuns = 150;

class BreaksAtRandomMoments : public ::testing::TestWithParam<BreakMoments> {};

TEST_P(BreaksAtRandomMoments, EndWithTheRunsOwnStatusOr255AndNoCutMessage) {
    const BreakRunner runner{CIRCLE_EXECUTABLE, CIRCLE_TRACE_EXECUTABLE, {}, {true, false, 0}, kRuns};
    ExpectOnlyTheOutcomesOfABreak(runner, GetParam(), "by SIGINT");
}

INSTANTIATE_TEST_SUITE_P(Breaks, BreaksAtRandomMoments, ::testing::ValuesIn(BreakMomentRows()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace circle::testing
