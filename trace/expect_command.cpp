/*
 * Works out what circle gives for each case and hands the result out, as a table row or as files.
 * ExpectCommand reads the options, gathers the cases, then walks them in order, taking each result
 * from a worker process where workers could be started and from Expect in this process otherwise.
 * Both ways fill the one shared expectation, so a case has to be given out before the next one is
 * fetched. GiveOut also tallies the exit statuses that the summary prints at the end. A stop is
 * looked for around each case and ends the command without a summary.
 */
#include "trace/expect_command.h"

#include <cstdio>
#include <cstring>

#include "solver/program.h"
#include "trace/case_list.h"
#include "trace/command_cases.h"
#include "trace/command_options.h"
#include "trace/command_report.h"
#include "trace/expect_workers.h"
#include "trace/expectation.h"
#include "trace/expected_set.h"
#include "trace/host_files.h"
#include "trace/number_argument.h"
#include "trace/out_paths.h"
#include "trace/run_output.h"
#include "trace/stop_request.h"
#include "trace/trace.h"

namespace circle {
namespace {

constexpr char kUsage[] = "usage: circle-trace --expect [--tsv] [--out DIR] [-j JOBS] [--from LIST] [--] PATH...\n";
// The six columns stand in the order in which WriteTsvRow puts its fields; a change to one needs
// the same change in the other.
constexpr char kTsvHeader[] = "path\tn\tstatus\tmessage\tcircle.out\ttrace_lines\n";
constexpr char kMessageStart[] = "Runtime error ";
// Beside the circle.in of a directory: expected.stdout and so on; beside any other file
// NAME: NAME.expected.stdout.
constexpr char kExpectedPrefix[] = "expected.";
constexpr char kExpectedInfix[] = ".expected.";
#ifdef _WIN32
constexpr bool kWindowsPaths = true;
#else
constexpr bool kWindowsPaths = false;
#endif
constexpr int kFailedStatus = 1;
constexpr int kStatusCount = 256;
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::uint8_t kCarriageReturn = '\r';

Expectation expectation{};
// Indexed by the low eight bits of a run's status, so its size has to stay 256.
int statusCounts[kStatusCount];

// Where the message begins in the run's standard output: after the trace lines.
std::uint16_t MessageStart(const CircleRunOutput& o) {
    const std::uint16_t length = static_cast<std::uint16_t>(std::strlen(kMessageStart));
    // The sum is computed as an int and so cannot wrap, and the bound keeps memcmp inside the
    // output. An output shorter than the 14 bytes of the text skips the loop.
    for (std::uint16_t at = 0; at + length <= o.stdoutLength; ++at)
        if ((at == 0 || o.stdoutBytes[at - 1] == kLineFeed) &&
            std::memcmp(o.stdoutBytes + at, kMessageStart, length) == 0)
            return at;
    // With no message the whole output counts as trace: the message field comes out empty and each
    // line feed is counted.
    return o.stdoutLength;
}

// The bytes without the CR LF that ends them.
std::uint16_t WithoutLineEnd(const std::uint8_t* bytes, std::uint16_t length) {
    // The line feed goes first, since the carriage return stands before it. At most one of each is
    // dropped: "ab\r\n" goes from 4 to 2, while "\n\n" keeps its first byte.
    if (length > 0 && bytes[length - 1] == kLineFeed) --length;
    if (length > 0 && bytes[length - 1] == kCarriageReturn) --length;
    return length;
}

// path, n (empty when circle refuses it), status, message, circle.out's text, trace
// lines; every field escaped.
RequestCode WriteTsvRow(const char* path, const Expectation& e) {
    const CircleRunOutput& o = e.output;
    ReportLine line{};
    line.PutField(path);
    line.PutByte('\t');
    // The tab after it is put either way, so a missing number leaves an empty column and does not
    // shift the later ones.
    if (e.numberRead) line.PutInteger(e.n);
    line.PutByte('\t');
    line.PutInteger(o.status);
    line.PutByte('\t');
    // Splits the output in two: "a\r\nb\r\nRuntime error 5\r\n" gives 6, so the message field is
    // "Runtime error 5" and the two line feeds before it are the trace lines.
    const std::uint16_t message = MessageStart(o);
    line.PutField(o.stdoutBytes + message,
                  WithoutLineEnd(o.stdoutBytes + message, static_cast<std::uint16_t>(o.stdoutLength - message)));
    line.PutByte('\t');
    if (o.outPresent) line.PutField(o.outBytes, WithoutLineEnd(o.outBytes, o.outLength));
    line.PutByte('\t');
    std::int32_t traceLines = 0;
    for (std::uint16_t i = 0; i < message; ++i)
        if (o.stdoutBytes[i] == kLineFeed) ++traceLines;
    line.PutInteger(traceLines);
    line.PutByte('\n');
    return SendCaseLine(line, kStandardOutput);
}

// The last part of the path.
const char* FileName(const char* path) {
    // A path without a separator is its own name, and one that ends in a separator gives an empty
    // name.
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || (kWindowsPaths && *p == '\\')) name = p + 1;
    return name;
}

// "circle.in", case-insensitively on Windows, whose file names are.
bool IsInputName(const char* name) {
    // The ending zero is compared like any other character, so a shorter or longer name differs
    // there at the latest and neither pointer runs past its text.
    for (const char* expected = kInputName;; ++name, ++expected) {
        const char c = kWindowsPaths && *name >= 'A' && *name <= 'Z' ? static_cast<char>(*name - 'A' + 'a') : *name;
        if (c != *expected) return false;
        if (c == '\0') return true;
    }
}

// The prefix of the files written beside the case.
const char* BesidePrefix(const char* path, char* prefix) {
    const char* name = FileName(path);
    int length = 0;
    if (!IsInputName(name)) {
        length = std::snprintf(prefix, kPathSize, "%s%s", path, kExpectedInfix);
    } else {
        // The length up to the name includes the separator: "a/circle.in" gives 2 and the prefix
        // "a/expected.", a bare "circle.in" gives 0 and "expected.". Another file such as "a/7.in"
        // takes the branch above and gives "a/7.in.expected.".
        const int directory = static_cast<int>(name - path);
        length = std::snprintf(prefix, kPathSize, "%.*s%s", directory, path, kExpectedPrefix);
    }
    // snprintf returns the length the whole text needs, so a value of kPathSize or more means that
    // the prefix was cut.
    return length > 0 && length < kPathSize ? nullptr : "path too long";
}

// Gives out one case whose expectation was found: its row, or its files. nullptr, or
// why it failed.
const char* GiveOut(int index, const CommandOptions& options, RequestCode& refused) {
    const char* path = CaseAt(index).path;
    // Counted before anything is written, so a case whose files then fail is still in the tally.
    ++statusCounts[expectation.output.status & 0xFF];
    if (options.tsv) {
        // After one refused write the later rows are skipped, though their cases are still
        // computed and counted. The refusal travels back in refused and not as this case's
        // failure, since it concerns the command's output.
        if (refused == 0) refused = WriteTsvRow(path, expectation);
        return nullptr;
    }
    char prefix[kPathSize];
    const char* failure =
        options.outDirectory != nullptr ? OutPrefix(index, options.outDirectory, prefix) : BesidePrefix(path, prefix);
    return failure != nullptr ? failure : WriteExpectedSet(prefix, expectation.output);
}

void SendExpectSummary(int cases, int errors) {
    ReportLine line{};
    line.Put("expect: ");
    line.PutInteger(cases);
    line.Put(cases == 1 ? " case" : " cases");
    PutStatusCounts(line, statusCounts, kStatusCount);
    if (errors > 0) {
        line.Put(", ");
        line.PutInteger(errors);
        line.Put(errors == 1 ? " error" : " errors");
    }
    line.Put(", ");
    PutElapsed(line);
    line.PutByte('\n');
    SendSummary(line);
}

int Usage() {
    WriteOutput(kStandardError, reinterpret_cast<const std::uint8_t*>(kUsage), sizeof kUsage - 1);
    return kUsageStatus;
}

}  // namespace

int ReadJobs(const char* text) {
    const NumberArgument number = ReadNumberArgument(text);
    // Zero can stand for bad text because the accepted values start at 1.
    if (number.verdict != NumberVerdict::Accepted || number.value < 1) return 0;
    return number.value < kMostJobs ? number.value : kMostJobs;
}

int ExpectCommand(int argc, const char* const* argv) {
    const CommandOptions options =
        ReadCommandOptions(argc, argv, 2, kTsvOption | kOutOption | kJobsOption | kFromOption);
    // Having no operand is accepted when --from names a list.
    if (!options.valid || (options.firstOperand >= argc && options.fromList == nullptr)) return Usage();
    if (!CollectCommandCases(options, argc, argv)) return kUsageStatus;
    if (StopStatus() != 0) return StopStatus();
    // Done before the first run, so that an unusable directory or plan of paths ends the command
    // before any case is computed.
    if (options.outDirectory != nullptr && (!MarkOutDirectory(options.outDirectory) || !PlanOutPaths())) {
        SayCaseError(options.outDirectory, "cannot be made the directory of the expected outputs");
        return kFailedStatus;
    }
    BeginReport(CaseCount());
    RequestCode refused = 0;
    if (options.tsv)
        refused =
            WriteOutput(kStandardOutput, reinterpret_cast<const std::uint8_t*>(kTsvHeader), sizeof kTsvHeader - 1);
    // A list of cases that overflowed counts as one error, which makes the status 1 even if each
    // case that was kept succeeds.
    int errors = CasesOverflowed() ? 1 : 0;
    int cases = 0;
    // The cases must be collected by now: a forked worker sees the list as it stood at the fork.
    const bool workers = StartExpectWorkers(options.jobs, CaseCount());
    for (int i = 0; i < CaseCount() && StopStatus() == 0; ++i) {
        const CaseEntry& entry = CaseAt(i);
        const char* failure = nullptr;
        // Asked for even when the entry has failed already, because the worker sends a record for
        // that index too; skipping it would give each later case of that worker the wrong record.
        if (workers && !NextExpectation(i, expectation, &failure)) failure = "lost: its worker ended";
        if (!workers && entry.failure == nullptr) failure = Expect(entry.path, expectation);
        if (entry.failure != nullptr) failure = entry.failure;
        if (failure == nullptr) failure = GiveOut(i, options, refused);
        // Looked at before anything is reported, so that a run or a read broken off by the stop is
        // not said to be an error of the case.
        if (StopStatus() != 0) break;
        // Counts the entries that gave a case, whether or not its run succeeded. Of three entries,
        // one failed in collecting and one unreadable, the summary tells of 2 cases and 2 errors.
        if (entry.failure == nullptr) ++cases;
        if (failure != nullptr) {
            SayCaseError(entry.path, failure);
            ++errors;
        }
        CaseDone();
    }
    // Comes before the return for a stop, so that the workers are ended on that way out as well.
    if (workers) EndExpectWorkers();
    if (StopStatus() != 0) return StopStatus();
    SendExpectSummary(cases, errors);
    if (refused != 0) return refused;
    return errors > 0 ? kFailedStatus : 0;
}

}  // namespace circle
