// circle-trace run as a process, against the known search for n = 5 and against circle
// itself, each in a fresh directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "solver/tests/known_runs/known_runs.h"

namespace circle {
namespace {

using testing::ChildOptions;
using testing::ChildOutcome;
using testing::kPasses;
using testing::kPassesOfFive;
using testing::RunChild;
using testing::ScratchDirectory;

// RunTrace compares this header whole with the first output line. The tests then read the fields
// by position, 0 for pass to 5 for bound, so a new or moved column means changing those indices
// too.
constexpr char kHeader[] = "pass\tmid\tmid_bytes\tangle_sum\tangle_sum_bytes\tbound";
// Turns a radius into search units: 5000 becomes 524288, half of 2^20.
constexpr long double kUnitsPerRadius = 1048576.0L / 10000.0L;  // the search counts in 10000 / 2^20

// A separator at the very end adds no empty part, so "a\nb\n" gives two lines and the last one is
// real text. Empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// The value of six bytes in memory order, given as 12 hexadecimal digits, decoded here
// from the layout alone: exponent biased by 129, 39 fraction bits, sign in the top bit.
long double DecodeReal6(const std::string& hex) {
    std::uint8_t b[6];
    // Digits 2i and 2i + 1 make byte i, so "8D000000401C" puts 8D in b[0] and 1C in b[5]. Text
    // that is too short or not hexadecimal makes substr or stoul throw.
    for (std::size_t i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    // A zero exponent byte means the value 0 whatever the other bytes hold. Without this return
    // the implied leading 1 below would give 2^-129.
    if (b[0] == 0) return 0.0L;
    // The mask drops the sign bit, leaving 7 fraction bits; the loop adds the other 32 from b[4]
    // down to b[1], as the least significant byte comes first in memory.
    std::uint64_t fraction = b[5] & 0x7F;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | b[i];
    // The leading 1 is not stored. For 8D000000401C the fraction is 0.220703125 and the exponent
    // 141 - 129 = 12, so the value is 1.220703125 * 4096 = 5000.
    const long double significand = 1.0L + std::ldexp(static_cast<long double>(fraction), -39);
    const long double magnitude = std::ldexp(significand, b[0] - 129);
    return (b[5] & 0x80) ? -magnitude : magnitude;
}

// The run of the executable in the directory; "87" unset, or set to variable87 where that
// is not empty.
ChildOutcome RunIn(const char* executable, std::vector<std::string> arguments, const ScratchDirectory& directory,
                   const std::string& variable87 = "", testing::Stdout stdoutTo = testing::Stdout::Pipe) {
    // An empty string stands for "unset" here, so no caller can ask for a variable that is set but
    // empty.
    const std::optional<std::string> value = variable87.empty() ? std::nullopt : std::optional(variable87);
    return RunChild({.executable = executable,
                     .arguments = std::move(arguments),
                     .directory = directory.path(),
                     .environment = {{"87", value}},
                     .stdoutTo = stdoutTo});
}

// One run of circle-trace taken apart. If the tool printed nothing, passes and result stay empty,
// and the callers' comparisons with them fail.
struct Trace {
    ChildOutcome process;
    std::vector<std::vector<std::string>> passes;  // the fields of each pass line
    std::vector<std::string> result;               // "result", the radius, the trace lines
};

Trace RunTrace(const std::string& argument, const std::string& variable87 = "") {
    const ScratchDirectory directory;
    // A circle.in that circle-trace must not read, and nothing else.
    directory.Write("circle.in", "7\r\n");
    Trace trace{RunIn(CIRCLE_TRACE_EXECUTABLE, {argument}, directory, variable87), {}, {}};
    // The directory is listed after the run, so a circle.out or any other file left there fails
    // the check. No caller passes 7 as N, so a tool that took its number from circle.in would also
    // give a wrong result.
    EXPECT_EQ(directory.Names(), std::vector<std::string>{"circle.in"}) << "circle-trace wrote a file";
    const std::vector<std::string> lines = Split(trace.process.stdoutBytes, '\n');
    // Needed before front() and back(), which must not be called on an empty vector.
    if (lines.empty()) return trace;
    EXPECT_EQ(lines.front(), kHeader);
    // The first line is the header and the last the result, so the passes lie between. Writing i +
    // 1 < size, not i < size - 1, keeps the unsigned arithmetic from wrapping.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) trace.passes.push_back(Split(lines[i], '\t'));
    trace.result = Split(lines.back(), '\t');
    return trace;
}

struct CircleRun {
    int status;
    std::string output;  // circle.out without its CR LF
    int traceLines;
};

// Gives n to circle through circle.in and no argument, then counts its trace lines and reads
// circle.out, for comparison with the result line of circle-trace.
CircleRun RunCircle(int n, const std::string& variable87) {
    const ScratchDirectory directory;
    directory.Write("circle.in", std::to_string(n) + "\r\n");
    const ChildOutcome run = RunIn(CIRCLE_EXECUTABLE, {}, directory, variable87);
    const std::string line = std::to_string(n) + "\r\n";
    int traceLines = 0;
    // Walks the output in steps of one expected line. For n = 5 a line is 3 bytes, so 57 bytes
    // count as 19 lines; a cut or foreign line makes its piece differ.
    for (std::size_t at = 0; at < run.stdoutBytes.size(); at += line.size()) {
        EXPECT_EQ(run.stdoutBytes.substr(at, line.size()), line)
            << "circle's standard output holds more than trace lines";
        ++traceLines;
    }
    std::string output = directory.Read("circle.out");
    EXPECT_TRUE(output.size() >= 2 && output.substr(output.size() - 2) == "\r\n");
    // The check above does not stop the test, so the size is tested again: on shorter text size()
    // - 2 would wrap to a huge length.
    if (output.size() >= 2) output.resize(output.size() - 2);
    return {run.ShellStatus(), output, traceLines};
}

TEST(TraceOfFive, ShowsEveryPassOfTheKnownSearch) {
    const Trace trace = RunTrace("5");
    EXPECT_EQ(trace.process.ShellStatus(), 0);
    EXPECT_EQ(trace.process.stderrBytes, "");
    ASSERT_EQ(trace.passes.size(), static_cast<std::size_t>(kPasses));
    for (int i = 0; i < kPasses; ++i) {
        SCOPED_TRACE("pass " + std::to_string(i + 1));
        const std::vector<std::string>& fields = trace.passes[static_cast<std::size_t>(i)];
        // Fatal, because the lines below index up to fields[5].
        ASSERT_EQ(fields.size(), 6U);
        const testing::FivePass& expected = kPassesOfFive[i];
        // An empty angleSum in the known table marks a pass whose sum is not evaluated; the tool
        // shows "-" for both the sum and its bytes there.
        const bool evaluated = expected.angleSum[0] != '\0';
        EXPECT_EQ(fields[0], std::to_string(i + 1));
        EXPECT_EQ(fields[1], expected.mid);
        EXPECT_EQ(fields[3], evaluated ? expected.angleSum : "-");
        EXPECT_EQ(fields[5], expected.raisedLow ? "lo" : "hi");
        // Equality can be exact: each mid is a multiple of 10000 / 2^20 = 625 / 2^16, which both
        // the decimal text and the 39 fraction bits can hold in full.
        EXPECT_EQ(DecodeReal6(fields[2]), std::strtold(expected.mid, nullptr));
        if (!evaluated) {
            EXPECT_EQ(fields[4], "-");
        } else {
            // The sum's text is rounded while its bytes are not, so they may differ by half a unit
            // of the sixth decimal.
            EXPECT_LE(std::fabs(DecodeReal6(fields[4]) - std::strtold(expected.angleSum, nullptr)), 0.5e-6L)
                << fields[4];
        }
    }
    // Literal bytes check the output without relying on DecodeReal6. Pass 1 is 5000; pass 12 has
    // the same fraction with an exponent 11 lower, 82 for 8D, which is 5000 / 2^11 = 2.44140625.
    EXPECT_EQ(trace.passes[0][2], "8D000000401C");
    EXPECT_EQ(trace.passes[0][4], "7876D5A39B44");
    EXPECT_EQ(trace.passes[11][2], "82000000401C");
    const testing::KnownRadius& five = testing::KnownRadiusOf(5);
    EXPECT_EQ(trace.result, (std::vector<std::string>{"result", five.radius, std::to_string(five.traceLines)}));
}

class AgreesWithCircle : public ::testing::TestWithParam<std::tuple<int, const char*>> {};

// The result line is what circle writes to circle.out and the count of its trace lines;
// the passes are a bisection that ends there.
TEST_P(AgreesWithCircle, OnTheResultAndTheSearch) {
    const auto [n, variable87] = GetParam();
    const CircleRun circle = RunCircle(n, variable87);
    const Trace trace = RunTrace(std::to_string(n), variable87);
    ASSERT_EQ(circle.status, 0);
    ASSERT_EQ(trace.process.ShellStatus(), 0);
    EXPECT_EQ(trace.result, (std::vector<std::string>{"result", circle.output, std::to_string(circle.traceLines)}));
    ASSERT_EQ(trace.passes.size(), static_cast<std::size_t>(kPasses));
    // The interval is replayed from the tool's own bound column, starting from radius 0 to 10000.
    long double lo = 0, hi = 1048576;  // in units of 10000 / 2^20
    int evaluated = 0;
    for (const std::vector<std::string>& fields : trace.passes) {
        ASSERT_EQ(fields.size(), 6U);
        const long double mid = DecodeReal6(fields[2]);
        EXPECT_EQ(std::strtold(fields[1].c_str(), nullptr), mid) << fields[1] << " is not the value of " << fields[2];
        // Each mid must halve the interval left by the earlier passes, so a wrong bound shows up
        // at the next pass. The first is (0 + 1048576) / 2 = 524288, radius 5000.
        EXPECT_EQ(mid * kUnitsPerRadius, (lo + hi) / 2);
        // The sum is evaluated exactly where the diameter exceeds n.
        EXPECT_EQ(fields[3] != "-", 2 * mid > n) << "mid " << fields[1];
        if (fields[3] != "-") {
            ++evaluated;
            // A sum of at least 6.28 raises the lower end. The margin allows for the rounded text:
            // 6.280000 counts as reaching it, 6.279999 does not.
            EXPECT_EQ(fields[5] == "lo", std::strtold(fields[3].c_str(), nullptr) >= 6.28L - 0.5e-6L);
        } else {
            // With no sum the lower end is raised. For n = 5, mid 2.44140625 has the diameter
            // 4.8828125, which does not exceed 5.
            EXPECT_EQ(fields[5], "lo");
        }
        (fields[5] == "lo" ? lo : hi) = mid * kUnitsPerRadius;
    }
    // Circle prints one trace line per evaluated sum. Since mid stays between 0 and 10000, n =
    // 20000 gives none and n <= 0 gives one in every pass.
    EXPECT_EQ(evaluated, circle.traceLines);
}

// The values include both ends of the 16-bit range, the step from 353 to 354, and 20000, the
// diameter at the largest radius. Each runs with "87" unset, "y" and "N".
INSTANTIATE_TEST_SUITE_P(SpreadOfN, AgreesWithCircle,
                         ::testing::Combine(::testing::Values(-32768, -5, 0, 1, 2, 3, 4, 5, 10, 20, 100, 353, 354, 1000,
                                                              9999, 10000, 19999, 20000, 32767),
                                            ::testing::Values("", "y", "N")));

// The text comes from a run without arguments, the same command line that BadCommandLine checks,
// so the help test needs no copy of the usage.
std::string UsageLine() {
    const ScratchDirectory directory;
    return RunIn(CIRCLE_TRACE_EXECUTABLE, {}, directory).stderrBytes;
}

class BadCommandLine : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadCommandLine, PrintsTheUsageLineOnStandardErrorAndExits2) {
    const ScratchDirectory directory;
    const ChildOutcome run = RunIn(CIRCLE_TRACE_EXECUTABLE, GetParam(), directory);
    EXPECT_EQ(run.ShellStatus(), 2);
    EXPECT_EQ(run.stdoutBytes, "");
    EXPECT_EQ(run.stderrBytes.rfind("usage: circle-trace [--svg] [--] N", 0), 0U) << run.stderrBytes;
    // The first line feed must also be the last byte. Empty output would pass this comparison, as
    // both sides are then the largest size_t; the prefix check above catches that case.
    EXPECT_EQ(run.stderrBytes.find('\n'), run.stderrBytes.size() - 1) << "not one line: " << run.stderrBytes;
    EXPECT_TRUE(directory.Names().empty());
}

INSTANTIATE_TEST_SUITE_P(Arguments, BadCommandLine,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"5", "6"},
                                           std::vector<std::string>{"--verbose"}, std::vector<std::string>{"--svg"}));

struct RefusalRow {
    const char* argument;
    const char* line;
};

class RefusedN : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(RefusedN, SaysWhyInOneLineAndExits2) {
    const ScratchDirectory directory;
    const ChildOutcome run = RunIn(CIRCLE_TRACE_EXECUTABLE, {GetParam().argument}, directory);
    EXPECT_EQ(run.ShellStatus(), 2);
    EXPECT_EQ(run.stdoutBytes, "");
    EXPECT_EQ(run.stderrBytes, GetParam().line);
}

constexpr char kNotAnInteger[] = "circle-trace: N is not an integer (circle would end with run-time error 106)\n";

// 4294967296 is 2^32 and is refused as no integer, while 32768 is read and then refused for its
// range. $FFFF is hexadecimal for 65535, and the CR LF after it is accepted.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RefusedN,
    ::testing::Values(RefusalRow{"five", kNotAnInteger}, RefusalRow{"2.5", kNotAnInteger},
                      RefusalRow{"4294967296", kNotAnInteger},
                      RefusalRow{"32768",
                                 "circle-trace: N = 32768 is outside -32768 to 32767 (circle would end with "
                                 "run-time error 201)\n"},
                      RefusalRow{"$FFFF\r\n",
                                 "circle-trace: N = 65535 is outside -32768 to 32767 (circle would end "
                                 "with run-time error 201)\n"}));

// What circle.in holds, handed over as `circle-trace "$(cat circle.in)"` does (the shell
// drops the last line feed), gives circle's own result.
TEST(CircleInText, GivesCirclesResult) {
    // Four spellings of 5: with a carriage return, after a space, in hexadecimal, and with a plus
    // sign, a line end and a 1A byte behind it.
    for (const char* text : {"5\r", " 5", "$5", "+5\r\n\x1A"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RunTrace(text).result, (std::vector<std::string>{"result", "2.72", "19"}));
    }
}

TEST(Options, HelpPrintsTheUsageOnStandardOutput) {
    const ScratchDirectory directory;
    const ChildOutcome run = RunIn(CIRCLE_TRACE_EXECUTABLE, {"--help"}, directory);
    EXPECT_EQ(run.ShellStatus(), 0);
    EXPECT_EQ(run.stderrBytes, "");
    EXPECT_EQ(run.stdoutBytes.rfind(UsageLine(), 0), 0U) << run.stdoutBytes;
    // It goes on to explain every column, and ends with a whole line.
    for (const char* column : {"mid_bytes", "angle_sum_bytes", "bound", "result", "87"})
        EXPECT_NE(run.stdoutBytes.find(column), std::string::npos) << column;
    EXPECT_EQ(run.stdoutBytes.back(), '\n');
}

// "--" before N ends the options, for the trace and the picture alike.
TEST(Options, EndOfOptionsBeforeN) {
    const ScratchDirectory directory;
    const ChildOutcome plain = RunIn(CIRCLE_TRACE_EXECUTABLE, {"5"}, directory);
    const ChildOutcome marked = RunIn(CIRCLE_TRACE_EXECUTABLE, {"--", "5"}, directory);
    EXPECT_EQ(marked.ShellStatus(), 0) << marked.stderrBytes;
    EXPECT_EQ(marked.stdoutBytes, plain.stdoutBytes);
    const ChildOutcome picture = RunIn(CIRCLE_TRACE_EXECUTABLE, {"--svg", "--", "5"}, directory);
    EXPECT_EQ(picture.ShellStatus(), 0) << picture.stderrBytes;
    EXPECT_EQ(picture.stdoutBytes, RunIn(CIRCLE_TRACE_EXECUTABLE, {"--svg", "5"}, directory).stdoutBytes);
    // The marker ends only the options; N after it is still checked, and 5x is refused.
    EXPECT_EQ(RunIn(CIRCLE_TRACE_EXECUTABLE, {"--", "5x"}, directory).ShellStatus(), 2);
}

TEST(Options, VersionIsTheProjectVersion) {
    const ScratchDirectory directory;
    const ChildOutcome run = RunIn(CIRCLE_TRACE_EXECUTABLE, {"--version"}, directory);
    EXPECT_EQ(run.ShellStatus(), 0);
    EXPECT_EQ(run.stdoutBytes, "circle-trace " CIRCLE_EXPECTED_VERSION "\n");
}

TEST(Output, AFullDeviceEndsTheRunWithTheWriteFault) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const ScratchDirectory directory;
    const ChildOutcome run = RunIn(CIRCLE_TRACE_EXECUTABLE, {"5"}, directory, "", testing::Stdout::DeviceFull);
    // The status is 160 here, not the 101 that kPaths expects when a regular file reaches its size
    // limit.
    EXPECT_EQ(run.ShellStatus(), 160);
    EXPECT_EQ(run.stderrBytes, "");
}

// Every path of circle-trace, with its standard error on its standard output, so that
// what it writes to either meets the same condition: a file-size limit, which acts as a
// full disk (101 for standard output, while the usage keeps its 2), and a break while it
// waits to write to a full pipe (255, nothing written).
struct PathCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    std::vector<std::string> arguments;
    int statusAtTheLimit;
    friend void PrintTo(const PathCase& row, std::ostream* out) { *out << row.name; }
};

const PathCase kPaths[] = {
    {"Trace", {"5"}, 101},
    {"Picture", {"--svg", "5"}, 101},
    {"Help", {"--help"}, 101},
    {"Version", {"--version"}, 101},
    {"Usage", {}, 2},
    {"RefusedN", {"5x"}, 2},
    {"Expect", {"--expect", "--tsv", CIRCLE_EXAMPLE_INPUT}, 101},
};

constexpr rlim_t kFileSizeLimit = 10;

ChildOutcome RunPath(const PathCase& path, testing::Stdout stdoutTo, std::vector<std::pair<int, rlim_t>> limits = {},
                     std::function<void(pid_t)> whileRunning = {}) {
    const ScratchDirectory directory;
    // The hook makes descriptor 2 a copy of 1 in the child, so usage and refusal texts also arrive
    // in stdoutBytes. On success dup2 returns the new descriptor, 2.
    return RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                     .arguments = path.arguments,
                     .directory = directory.path(),
                     .stdoutTo = stdoutTo,
                     .limits = std::move(limits),
                     .inChild = [] { return ::dup2(1, 2) == 2; },
                     .whileRunning = std::move(whileRunning)});
}

class EveryPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(EveryPath, MeetsAFileSizeLimitAsAFullDisk) {
    // An unlimited run gives the reference text. It must be longer than the limit, or the second
    // run would never reach it.
    const std::string whole = RunPath(GetParam(), testing::Stdout::Pipe).stdoutBytes;
    ASSERT_GT(whole.size(), kFileSizeLimit);
    // RLIMIT_FSIZE acts on files and not on pipes, hence the regular file. Passing the limit
    // raises SIGXFSZ, which by default ends a process, so the expected exit status also shows that
    // the tool outlives it.
    const ChildOutcome run = RunPath(GetParam(), testing::Stdout::RegularFile, {{RLIMIT_FSIZE, kFileSizeLimit}});
    EXPECT_EQ(run.ShellStatus(), GetParam().statusAtTheLimit);
    // The write that crosses the limit keeps the part that fits, so exactly the first 10 bytes
    // remain.
    EXPECT_EQ(run.stdoutBytes, whole.substr(0, kFileSizeLimit));
}

TEST_P(EveryPath, EndsWith255OnABreakWhileItsWriteWaits) {
    // The break is sent from whileRunning, while the child waits on the full pipe; the inner check
    // fails the test if the signal could not be sent in that state.
    const ChildOutcome run = RunPath(GetParam(), testing::Stdout::BlockedPipe, {},
                                     [](pid_t pid) { EXPECT_TRUE(testing::SignalWhileWritingToStdout(pid, SIGINT)); });
    EXPECT_EQ(run.ShellStatus(), 255);
    EXPECT_EQ(run.stdoutBytes, "");
}

INSTANTIATE_TEST_SUITE_P(Paths, EveryPath, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace circle
