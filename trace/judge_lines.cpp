/*
 * Prints the outcome of each case and keeps the counts that decide the final exit status.
 * BeginJudgeLines must come first, because it picks the form that the later lines follow. The
 * caller owns the tally and passes it to each call, while the counts of exit statuses live in this
 * file until EndJudgeLines prints them.
 */
#include "trace/judge_lines.h"

#include "trace/command_report.h"

namespace circle {
namespace {

constexpr char kTsvHeader[] = "path\tverdict\tdetail\n";
constexpr int kStatusCount = 256;

bool tsvLines = false;
int statusCounts[kStatusCount];
int otherEnds = 0;  // runs that a signal or the time-out ended, or with a status above 255

// At most one of detail and reason is given. With both null the case passed, which shows only as a
// row under --tsv.
void Give(JudgeTally& tally, const char* path, const char* verdict, const ReportLine* detail, const char* reason) {
    if (!tsvLines && detail == nullptr && reason == nullptr) return;
    ReportLine line{};
    line.PutField(path);
    if (tsvLines) {
        line.PutByte('\t');
        line.Put(verdict);
        line.PutByte('\t');
        if (detail != nullptr) line.Put(detail->bytes, detail->length);  // its texts are escaped already
        if (reason != nullptr) line.PutField(reason);
    } else {
        line.Put(": ");
        line.Put(verdict);
        line.Put(": ");
        if (detail != nullptr) line.Put(detail->bytes, detail->length);  // its texts are escaped already
        if (reason != nullptr) line.PutField(reason);
    }
    line.PutByte('\n');
    // After one refused write no further case line is sent, but the callers go on counting, and
    // the first code is kept for the exit status.
    if (tally.refused == 0) tally.refused = SendCaseLine(line, kStandardOutput);
}

}  // namespace

void BeginJudgeLines(bool tsv) {
    tsvLines = tsv;
    if (!tsv) return;
    ReportLine header{};
    header.Put(kTsvHeader);
    SendCaseLine(header, kStandardOutput);
}

void GiveVerdict(JudgeTally& tally, const char* path, bool passed, const ReportLine& detail) {
    if (passed) {
        ++tally.passed;
        Give(tally, path, "pass", nullptr, nullptr);
        return;
    }
    ++tally.failed;
    Give(tally, path, "fail", &detail, nullptr);
}

void GiveError(JudgeTally& tally, const char* path, const char* reason) {
    ++tally.errors;
    Give(tally, path, "error", nullptr, reason);
}

void CountStatus(std::uint32_t status, int signal, bool timedOut) {
    // The bound keeps the index inside the table: 255 has a slot, 256 goes to otherEnds.
    if (signal != 0 || timedOut || status >= kStatusCount) {
        ++otherEnds;
        return;
    }
    ++statusCounts[status];
}

int EndJudgeLines(const JudgeTally& tally) {
    ReportLine line{};
    line.Put("judge: ");
    line.PutInteger(tally.passed);
    line.Put(" passed, ");
    line.PutInteger(tally.failed);
    line.Put(" failed");
    if (tally.errors > 0) {
        line.Put(", ");
        line.PutInteger(tally.errors);
        line.Put(tally.errors == 1 ? " error" : " errors");
    }
    line.PutByte('\n');
    RequestCode refused = tally.refused;
    // Under --tsv this line goes to standard error so that standard output holds only rows.
    if (tsvLines) {
        SendCaseLine(line, kStandardError);
    } else if (refused == 0) {
        refused = SendCaseLine(line, kStandardOutput);
    }
    ReportLine summary{};
    // Cases that ended in an error are left out of this count.
    const int cases = tally.passed + tally.failed;
    summary.Put("circle-trace: ");
    summary.PutInteger(cases);
    summary.Put(cases == 1 ? " case judged" : " cases judged");
    PutStatusCounts(summary, statusCounts, kStatusCount);
    if (otherEnds > 0) {
        summary.Put(", ended otherwise: ");
        summary.PutInteger(otherEnds);
    }
    summary.Put(", ");
    PutElapsed(summary);
    summary.PutByte('\n');
    SendSummary(summary);
    // A refused write outranks a failed case, which outranks an error: 5 passed, 1 failed and 2
    // errors give kJudgeFailedStatus.
    if (refused != 0) return refused;
    if (tally.failed > 0) return kJudgeFailedStatus;
    return tally.errors > 0 ? kJudgeErrorStatus : 0;
}

}  // namespace circle
