// The first token of circle.in through the real executable: what it reads as n, and the
// malformed tokens (106) and values outside the 16-bit range (201) that end the run.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "solver/tests/known_runs/known_runs.h"

namespace circle::testing {
namespace {

constexpr char kPreviousResult[] = "previous result\r\n";

struct TokenRun {
    ChildOutcome outcome;
    std::optional<std::string> out;
};

TokenRun RunOn(const std::string& text, bool previousResult) {
    ScratchDirectory dir;
    WriteFile(dir / "circle.in", text);
    if (previousResult) WriteFile(dir / "circle.out", kPreviousResult);
    TokenRun run{RunChild({.executable = CIRCLE_EXECUTABLE, .directory = dir.path()}), std::nullopt};
    run.out = ReadFile(dir / "circle.out");
    return run;
}

// Whether the trace consists of lines that all hold n.
bool TraceHolds(const std::string& trace, int n) {
    const std::string line = std::to_string(n) + "\r\n";
    if (trace.size() % line.size() != 0) return false;
    for (std::size_t at = 0; at < trace.size(); at += line.size())
        if (trace.compare(at, line.size(), line) != 0) return false;
    return true;
}

class NumberToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NumberToken, EndsAsTheTokenDemands) {
    const TokenCase& c = GetParam();
    const TokenRun run = RunOn(c.text, true);
    ASSERT_TRUE(run.outcome.exited);
    EXPECT_EQ(run.outcome.status, c.status);
    EXPECT_EQ(run.outcome.stderrBytes, "");
    if (!c.n) {
        // Nothing has been traced and circle.out is left as it was.
        EXPECT_EQ(run.outcome.stdoutBytes, c.Message());
        EXPECT_EQ(run.out, kPreviousResult);
        return;
    }
    // The run is the one on n written in plain decimal.
    EXPECT_TRUE(TraceHolds(run.outcome.stdoutBytes, *c.n)) << run.outcome.stdoutBytes;
    const TokenRun plain = RunOn(std::to_string(*c.n), false);
    EXPECT_EQ(plain.outcome.status, 0);
    EXPECT_EQ(run.outcome.stdoutBytes, plain.outcome.stdoutBytes);
    ASSERT_TRUE(plain.out.has_value());
    EXPECT_EQ(run.out, plain.out);
}

INSTANTIATE_TEST_SUITE_P(FirstToken, NumberToken, ::testing::ValuesIn(TokenCases().begin(), TokenCases().end()));

// The known radii through the executable: circle.out and one trace line per evaluation.
class KnownRadii : public ::testing::TestWithParam<KnownRadius> {};

TEST_P(KnownRadii, GiveTheirRadiusAndTrace) {
    const KnownRadius& row = GetParam();
    const TokenRun run = RunOn(std::to_string(row.n), false);
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(run.outcome.stdoutBytes, TraceOf(row));
    EXPECT_EQ(run.out, CircleOutOf(row));
}

INSTANTIATE_TEST_SUITE_P(Table, KnownRadii, ::testing::ValuesIn(kKnownRadii),
                         [](const ::testing::TestParamInfo<KnownRadius>& row) { return NameOf(row.param); });

}  // namespace
}  // namespace circle::testing
