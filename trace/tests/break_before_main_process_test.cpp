// A break between the run's start and main: a preloaded library's constructor raises it,
// as a constructor of any library the program links could meet one. The run takes it at
// its first request and ends with 255, nothing written and circle.out untouched; without
// the run's start ahead of the constructors it would end by SIGINT.
#include <gtest/gtest.h>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"

namespace circle::testing {
namespace {

struct BeforeMain {
    const char* name;
    const char* executable;
    std::vector<std::string> arguments;
    friend void PrintTo(const BeforeMain& row, std::ostream* out) { *out << row.name; }
};

const BeforeMain kBeforeMain[] = {
    {"Circle", CIRCLE_EXECUTABLE, {}},
    {"TraceOfASearch", CIRCLE_TRACE_EXECUTABLE, {"5"}},
    {"TraceHelp", CIRCLE_TRACE_EXECUTABLE, {"--help"}},
    {"TraceRefusal", CIRCLE_TRACE_EXECUTABLE, {"40000"}},
};

class BreakBeforeMain : public ::testing::TestWithParam<BeforeMain> {};

TEST_P(BreakBeforeMain, IsTakenAtTheFirstRequestWith255) {
    constexpr char kOldResult[] = "old result\r\n";
    const ScratchDirectory dir;
    dir.Write("circle.in", "5");
    dir.Write("circle.out", kOldResult);
    const ChildOutcome run = RunChild({.executable = GetParam().executable,
                                       .arguments = GetParam().arguments,
                                       .directory = dir.path(),
                                       .environment = {{"LD_PRELOAD", CIRCLE_BREAK_AT_LOAD}}});
    EXPECT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.stdoutBytes, "");
    EXPECT_EQ(run.stderrBytes, "");
    EXPECT_EQ(dir.Read("circle.out"), kOldResult);
}

INSTANTIATE_TEST_SUITE_P(Breaks, BreakBeforeMain, ::testing::ValuesIn(kBeforeMain),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace circle::testing
