/*
 * Compares two trees of result files without running any program. WalkExpected puts the
 * directories of EXPECTED that hold a status file into the shared case list, by relative path, and
 * CheckCase then reads the same three files under both roots into static buffers and compares
 * them. Directories found only in ACTUAL are not looked at. A missing or unreadable status in
 * ACTUAL fails the case, while unusable files in EXPECTED make it an error. The walk takes its
 * root from expectedRoot, which must be set first.
 */
#include "trace/check_command.h"

#include <cstdio>
#include <initializer_list>

#include "trace/case_list.h"
#include "trace/command_options.h"
#include "trace/command_report.h"
#include "trace/file_start.h"
#include "trace/host_files.h"
#include "trace/judge_lines.h"
#include "trace/stop_request.h"
#include "trace/trace.h"
#include "trace/verdict.h"

namespace circle {
namespace {

constexpr char kUsage[] = "usage: circle-trace --check [--tsv] [-j JOBS] [--] EXPECTED ACTUAL\n";
constexpr char kStdoutName[] = "stdout";
constexpr char kOutName[] = "circle.out";
constexpr char kStatusName[] = "status";
constexpr char kRootName[] = ".";
constexpr std::uint32_t kStatusRoom = 32;

const char* expectedRoot = nullptr;

// A case's files in one tree.
struct CaseFiles {
    std::uint8_t stdoutBytes[kKeptStdout];
    std::uint32_t stdoutLength;
    bool stdoutPresent;
    std::uint8_t outBytes[kKeptOut];
    std::uint32_t outLength;
    bool outPresent;
    std::uint8_t statusText[kStatusRoom];
    std::uint32_t statusLength;
    bool statusPresent;
};

CaseFiles expectedFiles{};
CaseFiles actualFiles{};

// An empty rel stands for the root: "exp", "" and "status" give "exp/status". An empty name gives
// the directory itself with a slash at its end, as in "exp/a/".
bool Join3(char* into, const char* root, const char* rel, const char* name) {
    const int length = rel[0] == '\0' ? std::snprintf(into, kPathSize, "%s/%s", root, name)
                                      : std::snprintf(into, kPathSize, "%s/%s/%s", root, rel, name);
    // snprintf returns the length the whole path needs, so a path that was cut is refused here and
    // not used.
    return length > 0 && length < kPathSize;
}

void ReadCase(const char* root, const char* rel, CaseFiles& files) {
    char path[kPathSize];
    // The buffers are reused for each case; clearing them keeps a file missing here from showing
    // the previous case's bytes or length.
    files = CaseFiles{};
    // Only a regular file counts as present: a directory of this name, or a path that does not
    // fit, reads as absent. The next two files follow the same rule.
    files.stdoutPresent = Join3(path, root, rel, kStdoutName) && KindOf(path) == PathKind::File &&
                          ReadFileStart(path, files.stdoutBytes, kKeptStdout, &files.stdoutLength);
    files.outPresent = Join3(path, root, rel, kOutName) && KindOf(path) == PathKind::File &&
                       ReadFileStart(path, files.outBytes, kKeptOut, &files.outLength);
    files.statusPresent = Join3(path, root, rel, kStatusName) && KindOf(path) == PathKind::File &&
                          ReadFileStart(path, files.statusText, kStatusRoom, &files.statusLength);
}

// The status number of the text, a trailing CR or LF ignored; false when it is none.
bool StatusNumber(const CaseFiles& files, std::uint32_t* status) {
    std::uint32_t length = files.statusLength;
    // The text is kept only up to kStatusRoom bytes, so a greater length must not be used as an
    // index.
    if (length > kStatusRoom) return false;
    while (length > 0 && (files.statusText[length - 1] == '\n' || files.statusText[length - 1] == '\r')) --length;
    if (length == 0) return false;
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint8_t digit = files.statusText[i];
        // Signs and inner or leading spaces make the text no number, but leading zeros do not:
        // "007" gives 7.
        if (digit < '0' || digit > '9') return false;
        value = value * 10 + (digit - '0');
        // Tested after each digit, so the 64-bit value cannot wrap however many digits follow:
        // 4294967295 is taken and 4294967296 refused.
        if (value > 0xFFFFFFFFu) return false;
    }
    *status = static_cast<std::uint32_t>(value);
    return true;
}

// The tree under EXPECTED: every directory holding "status", by its path relative to it.
void WalkExpected(const char* rel);

void VisitExpected(const char* name, void* context) {
    const char* rel = static_cast<const char*>(context);
    char child[kPathSize];
    const int length = rel[0] == '\0' ? std::snprintf(child, sizeof child, "%s", name)
                                      : std::snprintf(child, sizeof child, "%s/%s", rel, name);
    if (length <= 0 || length >= kPathSize) return;
    char path[kPathSize];
    // The root is joined only for this test; child stays relative, since the same path is later
    // looked up under ACTUAL.
    if (!Join3(path, expectedRoot, child, "") || EntryKindOf(path) != PathKind::Directory) return;
    WalkExpected(child);
}

void WalkExpected(const char* rel) {
    char path[kPathSize];
    // A case directory is still searched below, so "a" and "a/b" can both be cases. AddCase copies
    // rel into its pool, which matters because rel is usually a buffer on the stack of
    // VisitExpected.
    if (Join3(path, expectedRoot, rel, kStatusName) && KindOf(path) == PathKind::File) AddCase(rel);
    if (Join3(path, expectedRoot, rel, "")) ListDirectory(path, VisitExpected, const_cast<char*>(rel));
}

// What ACTUAL holds for the case, as a run's outputs, against EXPECTED's as circle's.
bool Compare(ReportLine& detail, const char*& error, std::uint32_t actualStatus) {
    CircleRunOutput circle{};
    std::uint32_t expectedStatus = 0;
    // A false result with error set is a fault of EXPECTED and not a difference; the caller has to
    // look at error first.
    if (!StatusNumber(expectedFiles, &expectedStatus)) {
        error = "the expected status is not a number";
        return false;
    }
    // Must precede the copies: the arrays in circle hold 1024 and 64 bytes, and within those
    // limits the casts to 16 bits lose nothing.
    if (expectedFiles.stdoutLength > kRunStdoutRoom || expectedFiles.outLength > kRunOutRoom) {
        error = "the expected files are larger than circle writes";
        return false;
    }
    circle.status = static_cast<int>(expectedStatus);
    for (std::uint32_t i = 0; i < expectedFiles.stdoutLength; ++i) circle.stdoutBytes[i] = expectedFiles.stdoutBytes[i];
    circle.stdoutLength = static_cast<std::uint16_t>(expectedFiles.stdoutLength);
    // Presence is carried apart from the length, so an empty circle.out stays distinct from none.
    circle.outPresent = expectedFiles.outPresent;
    for (std::uint32_t i = 0; i < expectedFiles.outLength; ++i) circle.outBytes[i] = expectedFiles.outBytes[i];
    circle.outLength = static_cast<std::uint16_t>(expectedFiles.outLength);
    const Observed seen = ObservedOutputs(actualStatus, actualFiles.stdoutBytes, actualFiles.stdoutLength,
                                          actualFiles.outPresent, actualFiles.outBytes, actualFiles.outLength);
    return PutDifferences(detail, seen, circle);
}

void CheckCase(JudgeTally& tally, const char* actualRoot, const char* rel) {
    const char* shown = rel[0] == '\0' ? kRootName : rel;
    ReadCase(expectedRoot, rel, expectedFiles);
    ReadCase(actualRoot, rel, actualFiles);
    ReportLine detail{};
    std::uint32_t actualStatus = 0;
    if (!actualFiles.statusPresent) {
        char path[kPathSize];
        // Tells a run that left a directory without a status from a case ACTUAL does not have.
        const bool there = Join3(path, actualRoot, rel, "") && KindOf(path) == PathKind::Directory;
        detail.Put(there ? "no status in ACTUAL" : "missing from ACTUAL");
        GiveVerdict(tally, shown, false, detail);
        return;
    }
    if (!StatusNumber(actualFiles, &actualStatus)) {
        detail.Put("status ");
        // The faulty text is quoted only as far as it was kept, whatever length the file has.
        detail.PutLiteral(actualFiles.statusText,
                          actualFiles.statusLength < kStatusRoom ? actualFiles.statusLength : kStatusRoom);
        detail.Put(" is not a number");
        GiveVerdict(tally, shown, false, detail);
        return;
    }
    const char* error = nullptr;
    const bool passed = Compare(detail, error, actualStatus);
    if (error != nullptr) {
        GiveError(tally, shown, error);
        return;
    }
    // Reached only when both statuses are numbers and the comparison was made, so failed reads and
    // errors do not enter the status counts.
    CountStatus(actualStatus, 0, false);
    GiveVerdict(tally, shown, passed, detail);
}

int Usage() {
    WriteOutput(kStandardError, reinterpret_cast<const std::uint8_t*>(kUsage), sizeof kUsage - 1);
    return kUsageStatus;
}

}  // namespace

int CheckCommand(int argc, const char* const* argv) {
    const CommandOptions options = ReadCommandOptions(argc, argv, 2, kTsvOption | kJobsOption);
    // Exactly two operands must remain: for "circle-trace --check --tsv E A", argc is 5 and
    // firstOperand 3.
    if (!options.valid || argc - options.firstOperand != 2) return Usage();
    expectedRoot = argv[options.firstOperand];
    const char* actualRoot = argv[options.firstOperand + 1];
    // Both roots are tested before the walk; otherwise a mistyped ACTUAL would show as every case
    // missing.
    for (const char* root : {expectedRoot, actualRoot})
        if (KindOf(root) != PathKind::Directory) {
            SayCaseError(root, "not a directory");
            return kUsageStatus;
        }
    ClearCases();
    WalkExpected("");
    // The walk adds cases in the order the system lists them; sorting makes the report follow the
    // paths' byte order.
    SortCasesFrom(0);
    BeginReport(CaseCount());
    JudgeTally tally{};
    // Cases left out of the list count as one error, so the tally shows that the check was not
    // complete.
    if (CasesOverflowed()) tally.errors = 1;
    BeginJudgeLines(options.tsv);
    for (int i = 0; i < CaseCount() && StopStatus() == 0; ++i) {
        CheckCase(tally, actualRoot, CaseAt(i).path);
        CaseDone();
    }
    // After a stop the tally covers only some of the cases, so the stop's status is returned
    // without a summary.
    if (StopStatus() != 0) return StopStatus();
    return EndJudgeLines(tally);
}

}  // namespace circle
