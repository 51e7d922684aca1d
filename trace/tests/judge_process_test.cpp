// circle-trace --judge against programs that differ from circle in each way a student's
// can, and against circle itself: the line of each case, the summary line and the status.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "trace/tests/circle_runs.h"

namespace circle {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::ScratchDirectory;

constexpr char kCase[] = "5\r\n";

// A program as a shell script that may run the real circle ($CIRCLE) and change what it gives.
fs::path WriteProgram(const ScratchDirectory& work, const std::string& name, const std::string& body) {
    const fs::path path = work / name;
    testing::WriteFile(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

ChildOutcome RunJudge(const ScratchDirectory& work, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--judge");
    return RunTool(arguments, work.path(),
                   {.executable = CIRCLE_TRACE_EXECUTABLE, .environment = {{"CIRCLE", CIRCLE_EXECUTABLE}}});
}

// A case directory k holding circle.in.
void WriteCase(const ScratchDirectory& work, const std::string& input) {
    fs::create_directories(work / "k");
    testing::WriteFile(work / "k" / "circle.in", input);
}

struct StudentRow {
    const char* name;
    const char* input;
    const char* body;
    const char* detail;
    friend void PrintTo(const StudentRow& row, std::ostream* out) { *out << row.name; }
};

class Student : public ::testing::TestWithParam<StudentRow> {};

// On n = 5, circle prints "5" CR LF 19 times, writes "2.72" CR LF and ends with 0; on
// "abc" it prints its message, writes no circle.out and ends with 106.
TEST_P(Student, FailsWithWhatDiffers) {
    const ScratchDirectory work;
    WriteCase(work, GetParam().input);
    const fs::path program = WriteProgram(work, "student", GetParam().body);
    const ChildOutcome run = RunJudge(work, {program.string(), "k"});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1) << run.stderrBytes;
    EXPECT_EQ(run.stdoutBytes,
              std::string("k/circle.in: fail: ") + GetParam().detail + "\njudge: 0 passed, 1 failed\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Student,
    ::testing::Values(
        StudentRow{"Result", kCase, "\"$CIRCLE\"; s=$?; printf '2.73\\r\\n' > circle.out; exit $s",
                   "circle.out \"2.73\\r\\n\" != \"2.72\\r\\n\""},
        StudentRow{
            "LineEnds", kCase, "\"$CIRCLE\" > o; s=$?; tr -d '\\r' < o; rm o; exit $s",
            "stdout at byte 1: \"\\n5\\n5\\n5\\n5\\n5\\n5\\n5\\n5\" != \"\\r\\n5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\\r\""},
        StudentRow{"Status", kCase, "\"$CIRCLE\"; exit 3", "status 3 != 0"},
        StudentRow{"ExtraLine", kCase, "\"$CIRCLE\"; s=$?; echo extra; exit $s",
                   "stdout at byte 57: \"extra\\n\" != \"\""},
        StudentRow{"MissingCircleOut", kCase, "\"$CIRCLE\"; s=$?; rm circle.out; exit $s", "circle.out missing"},
        StudentRow{"UnexpectedCircleOut", "abc", "\"$CIRCLE\"; s=$?; printf '0.00\\r\\n' > circle.out; exit $s",
                   "circle.out not expected"},
        StudentRow{"Crash", kCase, "echo boom >&2; kill -SEGV $$",
                   "ended by signal 11; circle.out missing; stdout at byte 0: \"\" != "
                   "\"5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\"; stderr \"boom\""},
        StudentRow{"EndlessOutput", kCase, "\"$CIRCLE\"; s=$?; head -c 17000000 /dev/zero; exit $s",
                   "ended by signal 9; stdout over 16 MiB"},
        StudentRow{"EndlessErrors", kCase, "\"$CIRCLE\"; s=$?; yes error >&2; exit $s",
                   "ended by signal 9; stderr over 16 MiB; stderr \"error\""}),
    [](const ::testing::TestParamInfo<StudentRow>& row) { return std::string(row.param.name); });

TEST(Judge, CircleItselfPassesEveryCase) {
    const ScratchDirectory work;
    std::vector<std::string> arguments = {CIRCLE_EXECUTABLE, "-j", "3"};
    const std::vector<std::string> inputs = {"5",
                                             "abc",
                                             "40000",
                                             "",
                                             "-3",
                                             "$C",
                                             std::string("\0"
                                                         "7",
                                                         2),
                                             "20000"};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        testing::WriteFile(work / (std::to_string(i) + ".in"), inputs[i]);
        arguments.push_back(std::to_string(i) + ".in");
    }
    const ChildOutcome run = RunJudge(work, arguments);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.stderrBytes;
    EXPECT_EQ(run.stdoutBytes, "judge: 8 passed, 0 failed\n");
    EXPECT_EQ(run.stderrBytes.rfind("circle-trace: 8 cases judged, statuses 0: 6, 106: 1, 201: 1, ", 0), 0U)
        << run.stderrBytes;
}

// With --tsv a row per case, passes too, and the judge line on standard error; a case
// that cannot be judged is an error, and with no failure the status is then 3.
TEST(Judge, TsvRowsAndErrors) {
    const ScratchDirectory work;
    WriteCase(work, kCase);
    const fs::path status = WriteProgram(work, "status", "\"$CIRCLE\"; exit 3");
    const ChildOutcome tsv = RunJudge(work, {status.string(), "--tsv", "k", "gone\tname"});
    EXPECT_EQ(tsv.status, 1);
    EXPECT_EQ(
        tsv.stdoutBytes,
        "path\tverdict\tdetail\nk/circle.in\tfail\tstatus 3 != 0\ngone\\tname\terror\tno such file or directory\n");
    EXPECT_EQ(tsv.stderrBytes.rfind("judge: 0 passed, 1 failed, 1 error\n", 0), 0U) << tsv.stderrBytes;
    const ChildOutcome errors = RunJudge(work, {CIRCLE_EXECUTABLE, "k", "gone"});
    EXPECT_EQ(errors.status, 3);
    EXPECT_EQ(errors.stdoutBytes, "gone: error: no such file or directory\njudge: 1 passed, 0 failed, 1 error\n");
    // A temporary directory the tool cannot use is its own error, never the program's failure.
    const ChildOutcome unusable =
        RunTool({"--judge", CIRCLE_EXECUTABLE, "k"}, work.path(),
                {.executable = CIRCLE_TRACE_EXECUTABLE, .environment = {{"TMPDIR", "/dev/null"}}});
    EXPECT_EQ(unusable.status, 3);
    EXPECT_EQ(
        unusable.stdoutBytes,
        "k/circle.in: error: cannot make a temporary directory for the run\njudge: 0 passed, 0 failed, 1 error\n");
}

// Whether no process has the id in the file any more (the command reaped it), waiting
// up to 5 s.
bool ProcessGone(const fs::path& pidFile) {
    const std::optional<std::string> pid = testing::ReadFile(pidFile);
    if (!pid.has_value()) return false;
    for (int i = 0; i < 100; ++i) {
        if (::kill(std::stoi(*pid), 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
    }
    return false;
}

// A program that hangs is ended at the time-out with every process it started.
TEST(Judge, EndsAHangingProgramAndAllItStarted) {
    const ScratchDirectory work;
    WriteCase(work, kCase);
    const fs::path pidFile = work / "sleeper";
    const fs::path program = WriteProgram(work, "hang", "sleep 1000 & echo $! > '" + pidFile.string() + "'; wait");
    const auto started = std::chrono::steady_clock::now();
    const ChildOutcome run = RunJudge(work, {program.string(), "--timeout", "1", "k"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds{30});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.stdoutBytes, "k/circle.in: fail: timed out after 1 s\njudge: 0 passed, 1 failed\n");
    EXPECT_TRUE(ProcessGone(pidFile));
}

// A break while programs run, or SIGPIPE: every program and all it started are ended,
// their temporary directories removed, and the command ends with 255 or 141.
TEST(Judge, StopsEndEveryRunAndLeaveNothing) {
    const ScratchDirectory work;
    const ScratchDirectory temporary;
    WriteCase(work, kCase);
    const fs::path pidFile = work / "sleeper";
    const fs::path program = WriteProgram(work, "hang",
                                          "sleep 1000 & echo $! > '" + pidFile.string() + ".tmp'; mv '" +
                                              pidFile.string() + ".tmp' '" + pidFile.string() + "'; wait");
    const ChildOutcome broken = RunTool({"--judge", program.string(), "k"}, work.path(),
                                        {.executable = CIRCLE_TRACE_EXECUTABLE,
                                         .environment = {{"TMPDIR", temporary.path().string()}},
                                         .whileRunning = [&pidFile](pid_t pid) {
                                             for (int i = 0; i < 600 && !fs::exists(pidFile); ++i)
                                                 std::this_thread::sleep_for(std::chrono::milliseconds{50});
                                             ::kill(pid, SIGINT);
                                         }});
    EXPECT_TRUE(broken.exited);
    EXPECT_EQ(broken.status, 255);
    EXPECT_TRUE(ProcessGone(pidFile));
    EXPECT_TRUE(fs::is_empty(temporary.path()));

    std::vector<std::string> arguments = {"--judge", CIRCLE_EXECUTABLE, "--tsv"};
    for (int i = 0; i < 40; ++i) arguments.push_back("k");
    const ChildOutcome piped = RunTool(arguments, work.path(),
                                       {.executable = CIRCLE_TRACE_EXECUTABLE,
                                        .environment = {{"TMPDIR", temporary.path().string()}},
                                        .stdoutTo = testing::Stdout::BrokenPipe});
    EXPECT_TRUE(piped.exited) << "signal " << piped.signal;
    EXPECT_EQ(piped.status, 141);
    EXPECT_TRUE(fs::is_empty(temporary.path()));
}

// PROGRAM missing, not found, not executable or a directory: a usage error, no case run.
TEST(Judge, RefusesAProgramItCannotRun) {
    const ScratchDirectory work;
    WriteCase(work, kCase);
    testing::WriteFile(work / "plain", "#!/bin/sh\n");
    fs::create_directory(work / "folder");
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"no-such-program-anywhere", "k"},
                                                      {"./plain", "k"},
                                                      {"./folder", "k"},
                                                      {CIRCLE_EXECUTABLE, "--timeout", "0", "k"},
                                                      {CIRCLE_EXECUTABLE, "--timeout", "3601", "k"},
                                                      {CIRCLE_EXECUTABLE}}) {
        const ChildOutcome run = RunJudge(work, arguments);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
        EXPECT_EQ(run.stdoutBytes, "");
    }
}

}  // namespace
}  // namespace circle
