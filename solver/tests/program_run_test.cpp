// The whole program run in-process on the in-memory platform.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/testing/fake_platform/fake_platform.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "solver/program.h"
#include "solver/tests/known_runs/known_runs.h"

namespace circle {
namespace {

using testing::FakePlatform;
using testing::Text;

// Trace and message are kept apart because the fake platform records them separately; a test can
// then require one to be empty while the other is not.
struct RunResult {
    std::uint8_t status;
    std::string trace;    // what reached standard output through StdOutput
    std::string message;  // what was written straight to it
    std::optional<std::string> output;
};

// The caller prepares the files, environment and device settings first. ResetRunState clears what
// an earlier run in this process left in the globals, and the fake must be installed before the
// program starts. The fake stays with the caller, who can still look at its open handles
// afterwards.
RunResult RunWith(FakePlatform& fake) {
    ResetRunState();
    fake.Install();
    const std::uint8_t status = fake.Run([] { RunProgram(); });
    const auto out = fake.files.find("circle.out");
    // nullopt means that no entry exists; an entry without bytes gives an empty string, as in the
    // full-disk test.
    return {status, Text(fake.standardOutput), Text(fake.directBytes),
            out == fake.files.end() ? std::nullopt : std::optional<std::string>(Text(out->second.bytes))};
}

// For tests that need only the result: the fake is gone on return, so a test that changes the disk
// or checks handles makes its own and calls RunWith.
RunResult RunWithInput(const std::string& input, std::vector<std::string> environment = {}) {
    FakePlatform fake;
    fake.environment = std::move(environment);
    fake.files["circle.in"].bytes.assign(input.begin(), input.end());
    return RunWith(fake);
}

std::string Lines(const std::string& line, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += line + "\r\n";
    return lines;
}

// Each row on the x87 unit and on the software unit ("87=N"), whose stack floor is 230.
class RadiusTable : public ::testing::TestWithParam<std::tuple<testing::KnownRadius, bool>> {};

TEST_P(RadiusTable, WritesTheRadiusAndOneTraceLinePerEvaluation) {
    const auto [row, software] = GetParam();
    const RunResult run =
        RunWithInput(std::to_string(row.n), software ? std::vector<std::string>{"87=N"} : std::vector<std::string>{});
    EXPECT_EQ(run.status, 0);
    // The expected text does not depend on the unit, so both must agree to the last digit and in
    // the number of evaluations.
    EXPECT_EQ(run.output, testing::CircleOutOf(row));
    EXPECT_EQ(run.trace, testing::TraceOf(row));
    EXPECT_EQ(run.message, "");
}

// Combine crosses the 16 rows with false and true, giving 32 tests; the suffix keeps the two names
// of a row distinct, as in n_5_x87 and n_5_software.
INSTANTIATE_TEST_SUITE_P(KnownRadii, RadiusTable,
                         ::testing::Combine(::testing::ValuesIn(testing::kKnownRadii), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<testing::KnownRadius, bool>>& row) {
                             return testing::NameOf(std::get<0>(row.param)) +
                                    (std::get<1>(row.param) ? "_software" : "_x87");
                         });

// The first token of "circle.in": a text read as n runs as n's plain decimal text does;
// a malformed or out-of-range one ends the run before the search, before any trace line
// and without touching "circle.out".
class Tokens : public ::testing::TestWithParam<testing::TokenCase> {};

TEST_P(Tokens, RunAsTheNumberTheyHoldOrEndTheRun) {
    const testing::TokenCase& row = GetParam();
    FakePlatform fake;
    fake.files["circle.in"].bytes.assign(row.text.begin(), row.text.end());
    const RunResult run = RunWith(fake);
    EXPECT_EQ(run.status, row.status);
    if (row.n) {
        // The reference is a second run rather than a table row, because values such as 12 and 42
        // have no row: "$C" must give the same trace and radius as "12".
        const RunResult plain = RunWithInput(std::to_string(*row.n));
        EXPECT_EQ(run.trace, plain.trace);
        EXPECT_EQ(run.output, plain.output);
        EXPECT_EQ(run.message, "");
    } else {
        EXPECT_EQ(run.message, row.Message());
        EXPECT_EQ(run.trace, "");
        EXPECT_EQ(run.output, std::nullopt);
        // circle.in was open while the token was read, so the error path has to close it.
        EXPECT_TRUE(fake.openHandles().empty());
    }
}

// Without a name function the cases are numbered, since the tokens hold characters a test name
// cannot; PrintTo shows the text, as in "5\x0D\x0A".
INSTANTIATE_TEST_SUITE_P(CircleIn, Tokens,
                         ::testing::ValuesIn(testing::TokenCases().begin(), testing::TokenCases().end()));

TEST(ProgramRun, AllOnesInHexadecimalIsMinusOne) {
    const RunResult run = RunWithInput("$FFFFFFFF");
    EXPECT_EQ(run.output, "0.00\r\n");
    // A diameter exceeds -1 on each of the 20 passes, so each one writes a line; the sum is zero
    // without chords, the low bound is never raised, and the radius stays 0.00.
    EXPECT_EQ(run.trace, Lines("-1", 20));
}

TEST(ProgramRun, AnEmptyFileIsZero) {
    // The last text starts with 0x1A, which ends the input before the 5 is reached. Its literal is
    // split because "\x1A5" would be taken as one longer hexadecimal escape.
    for (const std::string text : {"", "   \r\n",
                                   "\x1A"
                                   "5"}) {
        const RunResult run = RunWithInput(text);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.trace, Lines("0", 20));
        EXPECT_EQ(run.output, "0.00\r\n");
    }
}

TEST(ProgramRun, NoCircleInEndsWith2BeforeTheSearch) {
    FakePlatform fake;
    // A new fake holds no files, so opening circle.in fails.
    const RunResult run = RunWith(fake);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.message, "Runtime error 002 at 0000:003A.\r\n");
    EXPECT_EQ(run.trace, "");
    EXPECT_EQ(run.output, std::nullopt);
    EXPECT_TRUE(fake.openHandles().empty());
}

TEST(ProgramRun, ADirectoryInPlaceOfCircleOutEndsWith5AfterTheTrace) {
    FakePlatform fake;
    fake.files["circle.in"].bytes = {'5'};
    fake.files["circle.out"].directory = true;
    const RunResult run = RunWith(fake);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.trace, testing::TraceOf(testing::KnownRadiusOf(5)));
    EXPECT_EQ(run.message, "Runtime error 005 at 0000:0394.\r\n");
    // Empty rather than nullopt: the directory's own entry is found in the file map, and it holds
    // no bytes.
    EXPECT_EQ(run.output, "");
}

TEST(ProgramRun, AFullDiskAtTheCloseOfCircleOutEndsWith101) {
    FakePlatform fake;
    fake.files["circle.in"].bytes = {'1'};
    // With no room the file can still be created, but its text cannot be stored.
    fake.diskRoom = 0;
    const RunResult run = RunWith(fake);
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.message, "Runtime error 101 at 0000:03C9.\r\n");
    // The entry exists, yet nothing of "0.50\r\n" reached it.
    EXPECT_EQ(run.output, "");
}

TEST(ProgramRun, RedirectedStandardOutputGetsEveryTraceLine) {
    // One short and one long line: 19 lines of 3 bytes make 57, 20 lines of 8 bytes make 160. Text
    // still held back when the run ends would show up as missing from the trace.
    for (const int count : {5, -32768}) {
        FakePlatform fake;
        fake.standardOutputIsDevice = false;
        const std::string text = std::to_string(count);
        fake.files["circle.in"].bytes.assign(text.begin(), text.end());
        const RunResult run = RunWith(fake);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.trace, testing::TraceOf(testing::KnownRadiusOf(count)));
        EXPECT_EQ(run.output, testing::CircleOutOf(testing::KnownRadiusOf(count)));
    }
}

}  // namespace
}  // namespace circle
