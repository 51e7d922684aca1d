#include "solver/tests/breaks_at_random_moments/breaks_at_random_moments.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"

namespace circle::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr char kOldCircleOut[] = "old result\r\n";
constexpr std::size_t kMessageLength = 33;
constexpr int kBreakStatus = 255;
constexpr int kStormBreaks = 200;
constexpr microseconds kStormSpacing{5};
constexpr microseconds kLeastLife{200};
constexpr std::chrono::seconds kRunLimit{30};
// Runs of a row that the host itself may end by its crash signal (HostDefault).
constexpr int kMostHostCrashes = 2;

// What a run left: how it ended, its standard output and error, and circle.out.
struct RunResult {
    ChildOutcome outcome;
    std::string circleOut;
};

RunResult RunOnce(const BreakRunner& runner, const BreakMoments& row, std::function<void(pid_t)> breaks) {
    const ScratchDirectory dir;
    dir.Write("circle.in", row.circleIn);
    dir.Write("circle.out", kOldCircleOut);
    ChildOptions options;
    options.executable = row.program == Program::Circle ? runner.circle : runner.trace;
    options.arguments = row.arguments;
    options.wrapper = runner.wrapper;
    options.directory = dir.path();
    options.timeout = kRunLimit;
    options.whileRunning = std::move(breaks);
    RunResult result{RunChild(options), dir.Read("circle.out")};
    if (!runner.wrapper.empty()) result.outcome.stderrBytes = WithoutWineLines(result.outcome.stderrBytes);
    return result;
}

// The breaks of one run: the first at the moment, the others spacing apart after it.
void SendBreaks(pid_t pid, microseconds moment, int count, microseconds spacing) {
    Clock::time_point next = Clock::now() + moment;
    for (int i = 0; i < count; ++i) {
        while (Clock::now() < next) {
        }
        if (::kill(pid, SIGINT) != 0) return;
        next += spacing;
    }
}

bool Ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) != 0 || info.si_pid != 0;
}

// Whether the process has a handler for SIGINT: the run has started (or, under Wine,
// Wine has taken the signal over).
bool TakesBreaks(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    constexpr std::string_view kCaught = "SigCgt:";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(kCaught))
            return (std::stoull(line.substr(kCaught.size()), nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

// Waits until the process takes breaks or has ended, without reaping it: looks again and
// again, since a sleep between the looks would be longer than what is left of a run.
void AwaitTheStart(pid_t pid) {
    const Clock::time_point limit = Clock::now() + kRunLimit;
    while (!TakesBreaks(pid) && !Ended(pid) && Clock::now() < limit) {
    }
}

// How long the process lives from its exec (when the runner hands it over) to its start
// and to its end, waited for without reaping it.
struct Life {
    microseconds start;
    microseconds end;
};

void TimeLife(pid_t pid, Life& life) {
    const Clock::time_point exec = Clock::now();
    AwaitTheStart(pid);
    life.start = std::chrono::duration_cast<microseconds>(Clock::now() - exec);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    life.end = std::chrono::duration_cast<microseconds>(Clock::now() - exec);
}

bool IsPrefix(const std::string& part, const std::string& whole) { return whole.compare(0, part.size(), part) == 0; }

// Whole lines of the run's own text, none cut: empty, or a prefix that ends a line.
bool WholeLinesOf(const std::string& part, const std::string& whole) {
    return IsPrefix(part, whole) && (part.empty() || part.back() == '\n');
}

// What a break may leave of the run's own output: circle's text as far as it got, never
// a part of the message; circle-trace's lines, each whole.
bool BrokenOutputOf(const BreakMoments& row, const std::string& out, const RunResult& own) {
    if (row.program == Program::Trace) return WholeLinesOf(out, own.outcome.stdoutBytes);
    std::string text = own.outcome.stdoutBytes;
    if (own.outcome.status != 0 && text.size() >= kMessageLength) text.resize(text.size() - kMessageLength);
    return IsPrefix(out, text);
}

bool SameAsOwn(const RunResult& run, const RunResult& own) {
    return run.outcome.exited && run.outcome.status == own.outcome.status &&
           run.outcome.stdoutBytes == own.outcome.stdoutBytes && run.outcome.stderrBytes == own.outcome.stderrBytes &&
           run.circleOut == own.circleOut;
}

bool Broken(const BreakMoments& row, const RunResult& run, const RunResult& own) {
    return run.outcome.exited && run.outcome.status == kBreakStatus &&
           BrokenOutputOf(row, run.outcome.stdoutBytes, own) &&
           WholeLinesOf(run.outcome.stderrBytes, own.outcome.stderrBytes) &&
           (run.circleOut == kOldCircleOut || IsPrefix(run.circleOut, own.circleOut));
}

bool HostsDefault(const HostDefault& host, const RunResult& run) {
    const bool ended = (host.bySignal && run.outcome.signal == SIGINT) ||
                       (host.byStatus && run.outcome.exited && run.outcome.status == host.status);
    return ended && run.outcome.stdoutBytes.empty() && run.outcome.stderrBytes.empty() &&
           run.circleOut == kOldCircleOut;
}

bool HostCrashed(const HostDefault& host, const RunResult& run, const RunResult& own) {
    return host.crashAtTheEnd != 0 && run.outcome.signal == host.crashAtTheEnd &&
           IsPrefix(run.outcome.stdoutBytes, own.outcome.stdoutBytes) &&
           IsPrefix(run.outcome.stderrBytes, own.outcome.stderrBytes) &&
           (run.circleOut == kOldCircleOut || IsPrefix(run.circleOut, own.circleOut));
}

std::string Describe(const RunResult& run, microseconds moment) {
    std::ostringstream text;
    text << "break " << moment.count() << " us after the exec or the run's start: ";
    if (run.outcome.exited) text << "status " << run.outcome.status;
    if (run.outcome.signal != 0) text << "killed by signal " << run.outcome.signal;
    if (run.outcome.timedOut) text << ", timed out";
    text << ", stdout " << ::testing::PrintToString(run.outcome.stdoutBytes) << ", stderr "
         << ::testing::PrintToString(run.outcome.stderrBytes) << ", circle.out "
         << ::testing::PrintToString(run.circleOut);
    return text.str();
}

}  // namespace

std::vector<BreakMoments> BreakMomentRows() {
    const microseconds once{0};
    return {
        {"CircleWithAMessageOneBreak", Program::Circle, {}, "5x", 1, once},
        {"CircleWithAMessageStorm", Program::Circle, {}, "5x", kStormBreaks, kStormSpacing},
        {"CircleWritingItsResultStorm", Program::Circle, {}, "5", kStormBreaks, kStormSpacing},
        {"TraceOfASearchStorm", Program::Trace, {"18749"}, "", kStormBreaks, kStormSpacing},
        {"TraceHelpStorm", Program::Trace, {"--help"}, "", kStormBreaks, kStormSpacing},
        {"TraceRefusalStorm", Program::Trace, {"40000"}, "", kStormBreaks, kStormSpacing},
    };
}

BreakOutcomes RunWithBreaksAtRandomMoments(const BreakRunner& runner, const BreakMoments& row) {
    Life ownLife{};
    const RunResult own = RunOnce(runner, row, [&](pid_t pid) { TimeLife(pid, ownLife); });
    EXPECT_TRUE(own.outcome.exited) << "the run without a break: " << Describe(own, {});
    const microseconds life = std::max(ownLife.end * 11 / 10, kLeastLife);
    const microseconds afterStart = std::max((ownLife.end - ownLife.start) * 11 / 10, kLeastLife);
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<microseconds::rep> anyMoment{0, life.count()};
    std::uniform_int_distribution<microseconds::rep> afterTheStart{0, afterStart.count()};
    BreakOutcomes outcomes;
    for (int i = 0; i < runner.runs; ++i) {
        const bool fromExec = i % 2 == 0;
        const microseconds moment{fromExec ? anyMoment(random) : afterTheStart(random)};
        const RunResult run = RunOnce(runner, row, [&](pid_t pid) {
            if (!fromExec) AwaitTheStart(pid);
            SendBreaks(pid, moment, row.breaks, row.spacing);
        });
        if (SameAsOwn(run, own)) {
            ++outcomes.own;
        } else if (Broken(row, run, own)) {
            ++outcomes.broken;
        } else if (HostsDefault(runner.host, run)) {
            ++outcomes.beforeStart;
        } else if (HostCrashed(runner.host, run, own)) {
            ++outcomes.hostCrash;
            std::printf("the host's own crash: %s\n", Describe(run, moment).c_str());
        } else {
            ++outcomes.other;
            ADD_FAILURE() << Describe(run, moment);
        }
    }
    return outcomes;
}

void ExpectOnlyTheOutcomesOfABreak(const BreakRunner& runner, const BreakMoments& row, const char* hostDefault) {
    const BreakOutcomes outcomes = RunWithBreaksAtRandomMoments(runner, row);
    EXPECT_EQ(outcomes.other, 0);
    EXPECT_LE(outcomes.hostCrash, kMostHostCrashes)
        << "runs the host itself ended by signal " << runner.host.crashAtTheEnd;
    std::printf(
        "%d runs: %d as without a break, %d with 255, %d %s before the run's start, %d ended by the host "
        "itself\n",
        runner.runs, outcomes.own, outcomes.broken, outcomes.beforeStart, hostDefault, outcomes.hostCrash);
}

std::string WithoutWineLines(const std::string& text) {
    // Wine's own lines: "0124:err:console:..." and the like, "wine: ...", and the client's
    // "wine client error:478: ..." of a request to its server cut short by the flood.
    static const std::regex wineLine{"^([0-9a-f]{4}:(err|fixme|warn|trace):|wine: |wine client error:).*\n?"};
    std::string kept;
    std::istringstream lines{text};
    for (std::string line; std::getline(lines, line);) {
        if (!lines.eof()) line += '\n';
        if (!std::regex_match(line, wineLine)) kept += line;
    }
    return kept;
}

}  // namespace circle::testing
