// The real executable, run in a fresh directory with its standard output on a terminal
// (a character device) or redirected to a file: exit status, the bytes on standard
// output, and the files it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "solver/tests/known_runs/known_runs.h"

namespace circle::testing {
namespace {

namespace fs = std::filesystem;

struct ProcessRun {
    int status;
    std::string output;  // the bytes the process wrote to its standard output
};

ProcessRun RunCircle(const ScratchDirectory& scratch, Stdout output) {
    const ChildOutcome run =
        RunChild({.executable = CIRCLE_EXECUTABLE, .directory = scratch.path(), .stdoutTo = output});
    // A run that did not exit by itself gives -1, which none of the expected statuses equals, so a
    // death by signal fails the status check.
    return {run.exited ? run.status : -1, run.stdoutBytes};
}

// The optional keeps a file that is absent apart from one that is empty; EarlyEnds depends on that
// difference.
std::optional<std::string> Read(const ScratchDirectory& scratch, const char* name) { return ReadFile(scratch / name); }

TEST(Process, ANormalRunWritesTheTraceAndTheRadius) {
    ScratchDirectory scratch;
    scratch.Write("circle.in", "5\r\n");
    const ProcessRun run = RunCircle(scratch, Stdout::Terminal);
    EXPECT_EQ(run.status, 0);
    // For n = 5 this is 19 lines of "5\r\n": twenty passes, less the one at 2.44140625, whose
    // diameter of about 4.88 does not exceed 5, so no angle sum is evaluated there.
    EXPECT_EQ(run.output, TraceOf(KnownRadiusOf(5)));
    EXPECT_EQ(Read(scratch, "circle.out"), CircleOutOf(KnownRadiusOf(5)));
    EXPECT_EQ(Read(scratch, "circle.in"), "5\r\n");
    // Compares the whole listing, so a stray file left by the run fails the test too.
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"circle.in", "circle.out"}));
}

class RedirectedOutput : public ::testing::TestWithParam<KnownRadius> {};

TEST_P(RedirectedOutput, GetsEveryTraceLineInOrderAndNothingElse) {
    const KnownRadius& row = GetParam();
    ScratchDirectory scratch;
    // No line end here, unlike the test above: the number has to end at the end of the file as
    // well.
    scratch.Write("circle.in", std::to_string(row.n));
    const ProcessRun run = RunCircle(scratch, Stdout::RegularFile);
    EXPECT_EQ(run.status, 0);
    // Equality over the whole output also covers the rows with no trace: 20000 and 32767 must
    // leave it empty and still write 9999.99 to circle.out.
    EXPECT_EQ(run.output, TraceOf(row));
    EXPECT_EQ(Read(scratch, "circle.out"), CircleOutOf(row));
}

// Test names may hold only letters, digits and underscores, hence NameOf, which turns -5 into
// n_minus_5.
INSTANTIATE_TEST_SUITE_P(KnownRadii, RedirectedOutput, ::testing::ValuesIn(kKnownRadii),
                         [](const ::testing::TestParamInfo<KnownRadius>& row) { return NameOf(row.param); });

// Runs that end before "circle.out" is created: the message alone on standard output,
// and "circle.out" neither created nor changed.
struct EarlyEnd {
    const char* name;
    std::optional<std::string> input;  // none: no "circle.in"
    int status;
    const char* message;
    friend void PrintTo(const EarlyEnd& row, std::ostream* out) { *out << row.name; }
};

class EarlyEnds : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(EarlyEnds, WriteOnlyTheMessageAndLeaveCircleOutAlone) {
    const EarlyEnd& row = GetParam();
    // Four runs a row: circle.out absent or already there, each with a terminal and with a file.
    // The directory is made in the inner loop so that no run sees the files of the one before.
    for (const bool existing : {false, true}) {
        for (const Stdout output : {Stdout::Terminal, Stdout::RegularFile}) {
            ScratchDirectory scratch;
            if (row.input) scratch.Write("circle.in", *row.input);
            if (existing) scratch.Write("circle.out", "earlier result\r\n");
            const ProcessRun run = RunCircle(scratch, output);
            EXPECT_EQ(run.status, row.status);
            EXPECT_EQ(run.output, row.message);
            // Checks both sides: nullopt means the run did not create the file, the old text that
            // it did not truncate it before stopping.
            EXPECT_EQ(Read(scratch, "circle.out"),
                      existing ? std::optional<std::string>("earlier result\r\n") : std::nullopt);
        }
    }
}

// 40000 is well formed but above 32767, so it ends with 201, while 5x is not a number at all and
// ends with 106.
INSTANTIATE_TEST_SUITE_P(CircleIn, EarlyEnds,
                         ::testing::Values(EarlyEnd{"missing", std::nullopt, 2, "Runtime error 002 at 0000:003A.\r\n"},
                                           EarlyEnd{"out_of_range", "40000", kRangeError, kRangeErrorMessage},
                                           EarlyEnd{"not_a_number", "5x", kInvalidNumeric, kInvalidNumericMessage}),
                         [](const ::testing::TestParamInfo<EarlyEnd>& row) { return std::string(row.param.name); });

TEST(Process, ADirectoryInPlaceOfCircleOutEndsWith5AfterTheTrace) {
    ScratchDirectory scratch;
    scratch.Write("circle.in", "5");
    // The directory takes the output's name, so reading and searching succeed and only the
    // creation of the file fails, after the full trace.
    fs::create_directory(scratch / "circle.out");
    const ProcessRun run = RunCircle(scratch, Stdout::Terminal);
    EXPECT_EQ(run.status, 5);
    // Trace and message share one stream here, so the concatenation also fixes their order: 19
    // trace lines first, then the message.
    EXPECT_EQ(run.output, TraceOf(KnownRadiusOf(5)) + "Runtime error 005 at 0000:0394.\r\n");
    EXPECT_TRUE(fs::is_directory(scratch / "circle.out"));
}

}  // namespace
}  // namespace circle::testing
