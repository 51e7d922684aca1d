// The ways --expect could record what circle does not give, or leave behind what it made:
// the state of the machine it runs on (a closed standard output, a file-size limit, a
// temporary directory it cannot use), file names that TSV cannot hold, a stop at any
// moment, a rerun that fails half-way, inputs that do not end, and a FIFO.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "trace/tests/circle_runs.h"

namespace circle {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::Stdout;

// 20 trace lines: its standard output is longer than the file-size limit below.
constexpr char kLongInput[] = "18749\r\n";
constexpr rlim_t kSmallFileLimit = 100;

// What the tool's environment does to it, and what a sound tool then gives.
enum class Outcome { SameSet, SameRow, NoSet };

struct EnvironmentRow {
    const char* name;
    std::vector<std::string> arguments;
    Stdout stdoutTo;
    std::vector<std::pair<int, rlim_t>> limits;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    Outcome outcome;
    friend void PrintTo(const EnvironmentRow& row, std::ostream* out) { *out << row.name; }
};

class Environment : public ::testing::TestWithParam<EnvironmentRow> {};

// An expectation is what circle gives on the file; a failure of the tool's own
// surroundings is the tool's error for that case (a line, status 1, no set), never an
// expectation.
TEST_P(Environment, NeverChangesAnExpectation) {
    const EnvironmentRow& row = GetParam();
    const Expected real = RunCircle(kLongInput);
    const ScratchDirectory work;
    fs::create_directory(work / "k");
    testing::WriteFile(work / "k" / "circle.in", kLongInput);
    const ChildOutcome run = RunTool(row.arguments, work.path(),
                                     {.executable = CIRCLE_TRACE_EXECUTABLE,
                                      .environment = row.environment,
                                      .stdoutTo = row.stdoutTo,
                                      .limits = row.limits});
    ASSERT_TRUE(run.exited);
    switch (row.outcome) {
        case Outcome::SameSet:
            EXPECT_EQ(run.status, 0) << run.stderrBytes;
            EXPECT_EQ(WrittenSet(work / "k" / "expected."), real);
            break;
        case Outcome::SameRow:
            EXPECT_EQ(run.status, 0) << run.stderrBytes;
            EXPECT_EQ(run.stdoutBytes, kTsvHeaderLine + TsvRow("k/circle.in", "18749", real));
            break;
        case Outcome::NoSet:
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.stderrBytes.rfind("circle-trace: k/circle.in: cannot write the expected files\n", 0), 0U)
                << run.stderrBytes;
            EXPECT_FALSE(fs::exists(work / "k" / "expected.status"));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Environment,
    ::testing::Values(EnvironmentRow{"ClosedStdout", {"--expect", "k"}, Stdout::Closed, {}, {}, Outcome::SameSet},
                      EnvironmentRow{"FileSizeLimitTsv",
                                     {"--expect", "--tsv", "k"},
                                     Stdout::Pipe,
                                     {{RLIMIT_FSIZE, kSmallFileLimit}},
                                     {},
                                     Outcome::SameRow},
                      EnvironmentRow{"FileSizeLimitFiles",
                                     {"--expect", "k"},
                                     Stdout::Pipe,
                                     {{RLIMIT_FSIZE, kSmallFileLimit}},
                                     {},
                                     Outcome::NoSet},
                      EnvironmentRow{"TemporaryDirectoryUnusable",
                                     {"--expect", "k"},
                                     Stdout::Pipe,
                                     {},
                                     {{"TMPDIR", "/dev/null"}},
                                     Outcome::SameSet}),
    [](const ::testing::TestParamInfo<EnvironmentRow>& row) { return std::string(row.param.name); });

// A tab, a line end, a CR or a backslash in a path is escaped in the row and in the
// lines on standard error: no file name forges a row or shifts a column.
TEST(TsvRows, EscapeWhatAFieldCannotHold) {
    struct Name {
        std::string name;
        std::string escaped;
    };
    const std::vector<Name> names = {
        {"victim\t5\t0\t\t9999.99\t20\nz", "victim\\t5\\t0\\t\\t9999.99\\t20\\nz"},
        {"back\\slash", "back\\\\slash"},
        {"cr\rname", "cr\\rname"},
    };
    const ScratchDirectory work;
    std::vector<std::string> arguments = {"--expect", "--tsv"};
    std::string rows = kTsvHeaderLine;
    const Expected five = RunCircle("5");
    for (const Name& n : names) {
        testing::WriteFile(work / n.name, "5");
        arguments.push_back(n.name);
        rows += TsvRow(n.escaped, "5", five);
    }
    arguments.push_back("gone\tand\nmissing");
    const ChildOutcome run = RunTool(arguments, work.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.stdoutBytes, rows);
    EXPECT_EQ(run.stderrBytes.rfind("circle-trace: gone\\tand\\nmissing: no such file or directory\n", 0), 0U)
        << run.stderrBytes;
}

// The names the tool leaves in the case directories and the temporary directory, beside
// the cases themselves and the complete sets.
std::vector<std::string> NamesUnder(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(entry.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A stop while cases are under way: SIGPIPE on a reader gone, a break while the tool
// waits for the writer of a FIFO. The tool removes what it made and ends with 141 or 255;
// the sets it finished are complete, and nothing else is left, in TMPDIR either.
TEST(Stops, LeaveNothingBehind) {
    const ScratchDirectory work;
    const ScratchDirectory temporary;
    constexpr int kCases = 40;
    std::vector<std::string> tsv = {"--expect", "--tsv", "-j", "4"};
    for (int i = 0; i < kCases; ++i) {
        testing::WriteFile(work / (std::to_string(i) + ".in"), std::to_string(i * 500));
        tsv.push_back(std::to_string(i) + ".in");
    }
    const ChildOutcome piped = RunTool(tsv, work.path(),
                                       {.executable = CIRCLE_TRACE_EXECUTABLE,
                                        .environment = {{"TMPDIR", temporary.path().string()}},
                                        .stdoutTo = Stdout::BrokenPipe});
    EXPECT_TRUE(piped.exited) << "signal " << piped.signal;
    EXPECT_EQ(piped.status, 141);
    EXPECT_EQ(NamesUnder(temporary.path()), std::vector<std::string>{});

    fs::create_directory(work / "a");
    testing::WriteFile(work / "a" / "circle.in", "5");
    ASSERT_EQ(::mkfifo((work / "f.in").c_str(), 0600), 0);
    // In one process the tool itself waits in the open of the FIFO; with workers, one of
    // them does, and the tool waits for its result, the cases before it written.
    for (const auto& [jobs, call] : {std::pair{"1", long{SYS_openat}}, std::pair{"4", long{SYS_read}}}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        for (const char* name : {"a/expected.status", "0.in.expected.status"}) fs::remove(work / name);
        const fs::path written = work / "0.in.expected.status";
        const ChildOutcome broken =
            RunTool({"--expect", "-j", jobs, "a", "0.in", "f.in", "1.in"}, work.path(),
                    {.executable = CIRCLE_TRACE_EXECUTABLE,
                     .environment = {{"TMPDIR", temporary.path().string()}},
                     .whileRunning = [&written, call = call](pid_t pid) {
                         for (int i = 0; i < 600 && !fs::exists(written); ++i)
                             std::this_thread::sleep_for(std::chrono::milliseconds{50});
                         EXPECT_TRUE(testing::WaitUntilBlockedIn(pid, CIRCLE_TRACE_EXECUTABLE, call));
                         ::kill(pid, SIGINT);
                     }});
        EXPECT_TRUE(broken.exited) << "signal " << broken.signal;
        EXPECT_EQ(broken.status, 255);
        EXPECT_EQ(NamesUnder(temporary.path()), std::vector<std::string>{});
        EXPECT_EQ(WrittenSet(work / "a" / "expected."), RunCircle("5"));
        EXPECT_EQ(WrittenSet(work / "0.in.expected."), RunCircle("0"));
        EXPECT_FALSE(fs::exists(work / "1.in.expected.status"));
        for (const std::string& name : NamesUnder(work.path()))
            EXPECT_TRUE(name.ends_with(".in") || name.find("expected.") != std::string::npos || name == "a") << name;
    }
}

// Each case's set after a rerun that fails half-way is the old complete set, the new
// complete set, or has no status file; a link in a set's place is replaced, never
// followed.
TEST(Sets, AreNeverMixed) {
    const ScratchDirectory work;
    fs::create_directory(work / "k");
    testing::WriteFile(work / "k" / "circle.in", "5");
    ASSERT_EQ(RunTool({"--expect", "k"}, work.path()).status, 0);
    const Expected old = RunCircle("5");
    ASSERT_EQ(WrittenSet(work / "k" / "expected."), old);

    // The new run writes no circle.out, and the old one cannot be removed.
    testing::WriteFile(work / "k" / "circle.in", "abc");
    fs::remove(work / "k" / "expected.circle.out");
    fs::create_directories(work / "k" / "expected.circle.out" / "in the way");
    const ChildOutcome failed = RunTool({"--expect", "k"}, work.path());
    EXPECT_EQ(failed.status, 1);
    const Expected now = WrittenSet(work / "k" / "expected.");
    EXPECT_TRUE(now.status == -1 || (now.stdoutBytes == old.stdoutBytes && now.status == old.status))
        << ::testing::PrintToString(now);

    // Links in the set's place: the files they point to stay as they were.
    fs::remove_all(work / "k" / "expected.circle.out");
    testing::WriteFile(work / "victim", "precious");
    for (const char* name : {"expected.stdout", "expected.status", "expected.circle.out"}) {
        fs::remove(work / "k" / name);
        fs::create_symlink("../victim", work / "k" / name);
    }
    testing::WriteFile(work / "k" / "circle.in", "5");
    EXPECT_EQ(RunTool({"--expect", "k"}, work.path()).status, 0);
    EXPECT_EQ(ReadFile(work / "victim"), "precious");
    EXPECT_EQ(WrittenSet(work / "k" / "expected."), old);
    EXPECT_FALSE(fs::is_symlink(work / "k" / "expected.stdout"));
}

// A rerun killed at any moment (SIGKILL: nothing of the tool runs after it) leaves each
// case's set the old complete one, the new complete one, or without a status file.
TEST(Sets, AKillAtAnyMomentLeavesNoMixedSet) {
    constexpr int kCases = 150;
    const ScratchDirectory work;
    const ScratchDirectory fresh;
    std::vector<std::string> arguments = {"--expect", "-j", "2"};
    const auto input = [](int i, bool second) {
        return second ? std::to_string(i % 3 == 0 ? 40000 : 3000 + i) : std::to_string(2000 + i);
    };
    for (int i = 0; i < kCases; ++i) {
        arguments.push_back(std::to_string(i) + ".in");
        testing::WriteFile(fresh / arguments.back(), input(i, true));
    }
    ASSERT_EQ(RunTool(arguments, fresh.path()).status, 0);
    std::vector<Expected> before;
    std::vector<Expected> after;
    for (int i = 0; i < kCases; ++i) after.push_back(WrittenSet(fresh / (std::to_string(i) + ".in.expected.")));
    for (int trial = 0; trial < 8; ++trial) {
        for (int i = 0; i < kCases; ++i) testing::WriteFile(work / (std::to_string(i) + ".in"), input(i, false));
        ASSERT_EQ(RunTool(arguments, work.path()).status, 0);
        if (before.empty())
            for (int i = 0; i < kCases; ++i) before.push_back(WrittenSet(work / (std::to_string(i) + ".in.expected.")));
        for (int i = 0; i < kCases; ++i) testing::WriteFile(work / (std::to_string(i) + ".in"), input(i, true));
        const auto delay = std::chrono::milliseconds{10 + 40 * trial};
        const ChildOutcome killed =
            RunTool(arguments, work.path(), {.executable = CIRCLE_TRACE_EXECUTABLE, .whileRunning = [delay](pid_t pid) {
                                                 std::this_thread::sleep_for(delay);
                                                 ::kill(pid, SIGKILL);
                                             }});
        for (int i = 0; i < kCases; ++i) {
            const Expected now = WrittenSet(work / (std::to_string(i) + ".in.expected."));
            EXPECT_TRUE(now.status == -1 || now == before[static_cast<std::size_t>(i)] ||
                        now == after[static_cast<std::size_t>(i)])
                << "trial " << trial << ", case " << i << ": " << ::testing::PrintToString(now);
        }
    }
}

// circle reads circle.in only as far as the number: so does the tool, and a case whose
// number does not end within 16 MiB is an error for that case. The tool runs under a
// file-size limit, so that a tool that copies its inputs cannot fill the disk.
TEST(Inputs, AreReadOnlyAsFarAsTheNumber) {
    const ScratchDirectory work;
    {
        testing::WriteFile(work / "hole.in", "5");
        fs::resize_file(work / "hole.in", std::uintmax_t{1} << 30);  // sparse: a 1 GiB hole after the 5
    }
    fs::create_symlink("/dev/zero", work / "zero.in");
    const std::vector<std::pair<int, rlim_t>> limits = {{RLIMIT_FSIZE, rlim_t{16} << 20}};
    const ChildOutcome run =
        RunTool({"--expect", "--tsv", "hole.in", "zero.in"}, work.path(),
                {.executable = CIRCLE_TRACE_EXECUTABLE, .timeout = std::chrono::seconds{20}, .limits = limits});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.stdoutBytes, kTsvHeaderLine + TsvRow("hole.in", "5", RunCircle(std::string("5\0", 2))));
    EXPECT_EQ(run.stderrBytes.rfind("circle-trace: zero.in: its number does not end within 16 MiB\n", 0), 0U)
        << run.stderrBytes;
}

// A FIFO is read once, as circle reads it: the number its writer gives.
TEST(Inputs, AFifoIsReadOnce) {
    const ScratchDirectory work;
    const fs::path fifo = work / "f.in";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ChildOutcome run = RunTool(
        {"--expect", "--tsv", "f.in"}, work.path(),
        {.executable = CIRCLE_TRACE_EXECUTABLE, .timeout = std::chrono::seconds{20}, .whileRunning = [&fifo](pid_t) {
             const int fd = testing::OpenFifoWriter(fifo);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::write(fd, "5\r\n", 3), 3);
             ::close(fd);
         }});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.stderrBytes;
    EXPECT_EQ(run.stdoutBytes, kTsvHeaderLine + TsvRow("f.in", "5", RunCircle("5\r\n")));
}

}  // namespace
}  // namespace circle
