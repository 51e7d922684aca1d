#include "trace/judge_command.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "trace/case_bytes.h"
#include "trace/case_list.h"
#include "trace/command_cases.h"
#include "trace/command_options.h"
#include "trace/command_report.h"
#include "trace/host_files.h"
#include "trace/judge_lines.h"
#include "trace/memory_run.h"
#include "trace/program_run.h"
#include "trace/stop_request.h"
#include "trace/trace.h"

namespace circle {
namespace {

constexpr char kUsage[] =
    "usage: circle-trace --judge PROGRAM [--timeout SECONDS] [-j JOBS] [--tsv] [--from LIST] [--] PATH...\n";
constexpr int kWindow = 2 * kMostJobs;  // cases started but not yet given out, at most
// Under load Wine sometimes fails to set up a new process before the program runs: it
// exits with 1, nothing on standard output and this line on standard error. Such a run
// never reached the program and is made again, up to kStartAttempts runs in all; the
// program's own failure never shows that line.
#ifdef _WIN32
constexpr bool kRetriesWineStart = true;
#else
constexpr bool kRetriesWineStart = false;
#endif
constexpr char kWineStartFailure[] = "wine: failed to map the shared user data";
constexpr std::uint32_t kWineStartFailureStatus = 1;
constexpr int kStartAttempts = 3;
// The pause before another try at a process the system could not start.
constexpr auto kStartPause = std::chrono::milliseconds{200};

// One case on its way: circle's expectation, then the program's run.
struct JudgeCase {
    int index;
    const char* failure;  // why it cannot be judged, or nullptr
    CircleRunOutput circle;
    int run;  // the slot of its run while it runs
    int attempts;
    bool done;
    bool passed;
    ReportLine detail;
};

JudgeCase slots[kWindow];
ProgramRun runs[kMostJobs];
int caseOfRun[kMostJobs];
std::uint8_t caseBytes[kLongestCase];
char program[kPathSize];

int FreeRun(int jobs) {
    for (int i = 0; i < jobs; ++i)
        if (!runs[i].running) return i;
    return -1;
}

// "circle-trace: PATH: WHY: running it again, attempt K of 3" on standard error.
void SayAttempt(const char* path, const char* why, int attempt) {
    ReportLine line{};
    line.Put(kToolPrefix);
    line.PutField(path);
    line.Put(": ");
    line.Put(why);
    line.Put(": running it again, attempt ");
    line.PutInteger(attempt);
    line.Put(" of ");
    line.PutInteger(kStartAttempts);
    line.PutByte('\n');
    SendCaseLine(line, kStandardError);
}

// circle's expectation for the case, and the program's run started on the same bytes.
void StartCase(JudgeCase& c, int run, int timeout) {
    c.done = true;
    c.failure = CaseAt(c.index).failure;
    if (c.failure != nullptr) return;
    std::uint32_t count = 0;
    c.failure = ReadCaseBytes(CaseAt(c.index).path, caseBytes, &count);
    if (c.failure != nullptr) return;
    bool numberRead = false;
    std::int16_t n = 0;
    if (RunInMemory(caseBytes, count, c.circle, &numberRead, &n) != MemoryRunEnd::Ended) {
        c.failure = "the run of circle wrote more than it can";
        return;
    }
    c.failure = StartProgram(program, caseBytes, count, timeout, runs[run]);
    for (int attempt = 2; c.failure == kCannotStartProcess && attempt <= kStartAttempts; ++attempt) {
        SayAttempt(CaseAt(c.index).path, "the system could not start the program", attempt);
        std::this_thread::sleep_for(kStartPause);
        c.failure = StartProgram(program, caseBytes, count, timeout, runs[run]);
    }
    if (c.failure != nullptr) return;
    c.run = run;
    c.attempts = 1;
    c.done = false;
    caseOfRun[run] = c.index % kWindow;
}

bool WineFailedToStart(const ProgramRun& run) {
    const std::size_t length = sizeof kWineStartFailure - 1;
    return kRetriesWineStart && !run.timedOut && run.status == kWineStartFailureStatus && run.stdoutLength == 0 &&
           run.errorLineLength >= length && std::memcmp(run.errorLine, kWineStartFailure, length) == 0;
}

// Starts the case's run again after Wine failed to start it; false when it is not to be.
bool Retried(JudgeCase& c, int timeout) {
    ProgramRun& run = runs[c.run];
    if (!WineFailedToStart(run) || c.attempts >= kStartAttempts) return false;
    ++c.attempts;
    SayAttempt(CaseAt(c.index).path, "Wine failed to start the program (wine: failed to map the shared user data)",
               c.attempts);
    std::uint32_t count = 0;
    c.failure = ReadCaseBytes(CaseAt(c.index).path, caseBytes, &count);
    if (c.failure == nullptr) c.failure = StartProgram(program, caseBytes, count, timeout, run);
    c.done = c.failure != nullptr;
    return c.failure == nullptr;
}

void Judge(JudgeCase& c) {
    const ProgramRun& run = runs[c.run];
    CountStatus(run.status, run.signal, run.timedOut);
    c.detail.length = 0;
    c.passed = PutDifferences(c.detail, ObservedOf(run), c.circle);
    c.done = true;
}

int Usage() {
    WriteOutput(kStandardError, reinterpret_cast<const std::uint8_t*>(kUsage), sizeof kUsage - 1);
    return kUsageStatus;
}

// Runs the cases, at most jobs at once, and gives them out in their order.
int JudgeCases(const CommandOptions& options) {
    const int count = CaseCount();
    const int jobs = options.jobs < kMostRunsAtOnce ? options.jobs : kMostRunsAtOnce;
    int started = 0;
    int given = 0;
    int running = 0;
    JudgeTally tally{};
    if (CasesOverflowed()) tally.errors = 1;
    BeginJudgeLines(options.tsv);
    while (given < count && StopStatus() == 0) {
        while (running < jobs && started < count && started - given < kWindow && StopStatus() == 0) {
            JudgeCase& c = slots[started % kWindow];
            c = JudgeCase{};
            c.index = started;
            StartCase(c, FreeRun(jobs), options.timeout);
            if (!c.done) ++running;
            ++started;
        }
        if (StopStatus() != 0) break;
        JudgeCase& next = slots[given % kWindow];
        if (next.done) {
            const char* path = CaseAt(next.index).path;
            if (next.failure != nullptr) {
                GiveError(tally, path, next.failure);
            } else {
                GiveVerdict(tally, path, next.passed, next.detail);
            }
            CaseDone();
            ++given;
            continue;
        }
        const int ended = AwaitProgram(runs, jobs);
        if (ended < 0) break;
        JudgeCase& c = slots[caseOfRun[ended]];
        FinishProgram(runs[ended]);
        if (Retried(c, options.timeout)) continue;
        --running;
        if (c.failure == nullptr) Judge(c);
    }
    if (StopStatus() != 0) {
        EndPrograms(runs, jobs);
        return StopStatus();
    }
    return EndJudgeLines(tally);
}

}  // namespace

int JudgeCommand(int argc, const char* const* argv) {
    if (argc < 3) return Usage();
    const CommandOptions options =
        ReadCommandOptions(argc, argv, 3, kTimeoutOption | kJobsOption | kTsvOption | kFromOption);
    if (!options.valid || (options.firstOperand >= argc && options.fromList == nullptr)) return Usage();
    if (!ResolveProgram(argv[2], program)) {
        SayCaseError(argv[2], "no such program, or not executable");
        return kUsageStatus;
    }
    PrepareRuns();
    if (!CollectCommandCases(options, argc, argv)) return kUsageStatus;
    if (StopStatus() != 0) return StopStatus();
    BeginReport(CaseCount());
    return JudgeCases(options);
}

}  // namespace circle
