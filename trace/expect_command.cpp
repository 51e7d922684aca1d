#include "trace/expect_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "runtime/number_text/integer_text.h"
#include "runtime/platform/platform.h"
#include "runtime/text_file/file_routines.h"
#include "solver/program.h"
#include "trace/circle_child.h"
#include "trace/number_argument.h"
#include "trace/pass_lines.h"
#include "trace/trace_line.h"

namespace circle {
namespace {

constexpr char kTsvOption[] = "--tsv";
constexpr char kJobsOption[] = "-j";
constexpr char kEndOfOptions[] = "--";
constexpr char kUsage[] = "usage: circle-trace --expect [--tsv] [-j N] PATH...\n";
constexpr char kErrorPrefix[] = "circle-trace: ";
constexpr char kMessageStart[] = "Runtime error ";
// Beside the circle.in of a directory: expected.stdout and so on; beside any other file
// NAME: NAME.expected.stdout.
constexpr char kExpectedPrefix[] = "expected.";
constexpr char kExpectedInfix[] = ".expected.";
constexpr char kStdoutSuffix[] = "stdout";
constexpr char kOutSuffix[] = "circle.out";
constexpr char kStatusSuffix[] = "status";
#ifdef _WIN32
constexpr bool kBackslashSeparates = true;
#else
constexpr bool kBackslashSeparates = false;
#endif
constexpr int kFailedStatus = 1;
constexpr int kUsageStatus = 2;
constexpr int kMaxJobs = 256;
constexpr int kWindow = 2 * kMaxJobs;  // cases started but not yet given out, at most
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::uint8_t kCarriageReturn = '\r';

struct Case {
    const char* path;  // as given
    char input[kPathSize];
    const char* failure;  // why the path gives no case, or nullptr
    NumberArgument n;
    CircleRunOutput output;
    bool done;
};

Case cases[kWindow];
CircleChild children[kMaxJobs];
int caseOfChild[kMaxJobs];

bool IsDirectory(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0;
}

bool Join(char* into, const char* a, const char* b, const char* c = "") {
    const int length = std::snprintf(into, kPathSize, "%s%s%s", a, b, c);
    return length > 0 && length < kPathSize;
}

// The circle.in a PATH names, or why it names none.
const char* ResolveInput(Case& c) {
    if (!Exists(c.path)) return "no such file or directory";
    if (IsDirectory(c.path)) {
        if (!Join(c.input, c.path, "/", kInputName)) return "path too long";
        if (!Exists(c.input)) return "no circle.in in this directory";
        if (IsDirectory(c.input)) return "circle.in is a directory";
        return nullptr;
    }
    if (!Join(c.input, c.path, "")) return "path too long";
    return nullptr;
}

// Reads n as circle reads it and starts circle's run on a copy of the file.
void StartCase(Case& c, int child) {
    c.done = false;
    c.failure = ResolveInput(c);
    if (c.failure == nullptr) {
        c.n = ReadNumberFile(c.input);
        if (c.n.verdict == NumberVerdict::Unreadable) c.failure = "cannot be read";
    }
    if (c.failure == nullptr) c.failure = StartCircle(c.input, children[child]);
    if (c.failure != nullptr) c.done = true;
}

void Say(Handle handle, const char* text) { WriteText(text, handle); }

void SayFailure(const Case& c) {
    Say(kStandardError, kErrorPrefix);
    Say(kStandardError, c.path);
    Say(kStandardError, ": ");
    Say(kStandardError, c.failure);
    Say(kStandardError, "\n");
}

// Where the message begins in the run's standard output: after the trace lines.
std::uint16_t MessageStart(const CircleRunOutput& o) {
    const std::uint16_t length = static_cast<std::uint16_t>(std::strlen(kMessageStart));
    for (std::uint16_t at = 0; at + length <= o.stdoutLength; ++at)
        if ((at == 0 || o.stdoutBytes[at - 1] == kLineFeed) &&
            std::memcmp(o.stdoutBytes + at, kMessageStart, length) == 0)
            return at;
    return o.stdoutLength;
}

// The bytes without the CR LF that ends them.
std::uint16_t WithoutLineEnd(const std::uint8_t* bytes, std::uint16_t length) {
    if (length > 0 && bytes[length - 1] == kLineFeed) --length;
    if (length > 0 && bytes[length - 1] == kCarriageReturn) --length;
    return length;
}

// path, n (empty when circle refuses it), status, message, circle.out's text, trace lines.
// Returns the code of a refused write, 0 when standard output took the line.
RequestCode WriteTsvLine(const Case& c) {
    const CircleRunOutput& o = c.output;
    if (const RequestCode code = WriteText(c.path, kStandardOutput); code != 0) return code;
    TraceLine line{};
    line.Tab();
    if (c.n.verdict == NumberVerdict::Accepted) PutInteger(line, c.n.value);
    line.Tab();
    PutInteger(line, o.status);
    line.Tab();
    const std::uint16_t message = MessageStart(o);
    line.Put(o.stdoutBytes + message,
             WithoutLineEnd(o.stdoutBytes + message, static_cast<std::uint16_t>(o.stdoutLength - message)));
    line.Tab();
    if (o.outPresent) line.Put(o.outBytes, WithoutLineEnd(o.outBytes, o.outLength));
    line.Tab();
    std::int32_t traceLines = 0;
    for (std::uint16_t i = 0; i < message; ++i)
        if (o.stdoutBytes[i] == kLineFeed) ++traceLines;
    PutInteger(line, traceLines);
    line.End();
    return WriteLine(line, kStandardOutput);
}

bool WriteFile(const char* path, const std::uint8_t* bytes, std::uint16_t length) {
    Handle handle = 0;
    if (platform->create(path, &handle) != 0) return false;
    const bool written = WriteWhole(handle, bytes, length) == 0;
    return platform->close(handle) == 0 && written;
}

// The last part of the path.
const char* FileName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || (kBackslashSeparates && *p == '\\')) name = p + 1;
    return name;
}

// The prefix of the files written beside the input.
bool ExpectedPrefix(const Case& c, char* prefix) {
    const char* name = FileName(c.input);
    if (std::strcmp(name, kInputName) != 0) return Join(prefix, c.input, kExpectedInfix);
    const int directory = static_cast<int>(name - c.input);
    const int length = std::snprintf(prefix, kPathSize, "%.*s%s", directory, c.input, kExpectedPrefix);
    return length > 0 && length < kPathSize;
}

const char* WriteExpected(const Case& c) {
    const CircleRunOutput& o = c.output;
    char prefix[kPathSize];
    char path[kPathSize];
    if (!ExpectedPrefix(c, prefix)) return "path too long";
    if (!Join(path, prefix, kStdoutSuffix) || !WriteFile(path, o.stdoutBytes, o.stdoutLength))
        return "cannot write expected.stdout";
    if (!Join(path, prefix, kOutSuffix)) return "path too long";
    if (o.outPresent ? !WriteFile(path, o.outBytes, o.outLength) : (std::remove(path) != 0 && Exists(path)))
        return "cannot write expected.circle.out";
    TraceLine status{};
    PutInteger(status, o.status);
    status.End();
    if (!Join(path, prefix, kStatusSuffix) || !WriteFile(path, status.bytes, status.length))
        return "cannot write expected.status";
    return nullptr;
}

// Gives the case out; false when it failed. A line that standard output refuses leaves
// its code in refused (the first one), which the command then ends with, as a trace does.
bool GiveOut(Case& c, bool tsv, RequestCode& refused) {
    if (c.failure == nullptr && !tsv) c.failure = WriteExpected(c);
    if (c.failure != nullptr) {
        SayFailure(c);
        return false;
    }
    if (tsv && refused == 0) refused = WriteTsvLine(c);
    return true;
}

int FreeChild(int jobs) {
    for (int i = 0; i < jobs; ++i)
        if (!children[i].running) return i;
    return -1;
}

// Runs the cases, at most jobs at once, and gives them out in the order of the paths.
int RunCases(const char* const* paths, int count, int jobs, bool tsv) {
    int started = 0;
    int given = 0;
    int running = 0;
    int status = 0;
    RequestCode refused = 0;
    while (given < count) {
        while (running < jobs && started < count && started - given < kWindow) {
            Case& c = cases[started % kWindow];
            c = Case{};
            c.path = paths[started];
            const int child = FreeChild(jobs);
            StartCase(c, child);
            if (!c.done) {
                caseOfChild[child] = started % kWindow;
                ++running;
            }
            ++started;
        }
        Case& next = cases[given % kWindow];
        if (next.done) {
            if (!GiveOut(next, tsv, refused)) status = kFailedStatus;
            ++given;
            continue;
        }
        const int ended = AwaitCircle(children, jobs);
        if (ended < 0) break;
        --running;
        Case& c = cases[caseOfChild[ended]];
        c.failure = CollectCircle(children[ended], c.output);
        c.done = true;
    }
    if (refused != 0) return refused;
    return given < count ? kFailedStatus : status;
}

}  // namespace

int ReadJobs(const char* text) {
    const NumberArgument number = ReadNumberArgument(text);
    if (number.verdict != NumberVerdict::Accepted || number.value < 1) return 0;
    return number.value < kMaxJobs ? number.value : kMaxJobs;
}

int ExpectCommand(int argc, const char* const* argv) {
    bool tsv = false;
    int jobs = AvailableProcessors();
    int at = 2;  // after "--expect"
    while (at < argc) {
        if (std::strcmp(argv[at], kTsvOption) == 0) {
            tsv = true;
            ++at;
        } else if (std::strcmp(argv[at], kJobsOption) == 0) {
            jobs = at + 1 < argc ? ReadJobs(argv[at + 1]) : 0;
            if (jobs == 0) break;
            at += 2;
        } else {
            if (std::strcmp(argv[at], kEndOfOptions) == 0) ++at;
            break;
        }
    }
    if (at >= argc || jobs == 0) {
        Say(kStandardError, kUsage);
        return kUsageStatus;
    }
    return RunCases(argv + at, argc - at, jobs > kMaxJobs ? kMaxJobs : jobs, tsv);
}

}  // namespace circle
