// What --judge and --check print: a line per case that does not pass ("PATH: fail:
// DETAIL", "PATH: error: REASON"), or with --tsv a row per case under the header
// "path<TAB>verdict<TAB>detail"; then "judge: P passed, F failed[, E errors]" as the last
// line of standard output (on standard error with --tsv), and the summary on standard
// error.
#pragma once

#include <cstdint>

#include "runtime/platform/platform.h"
#include "trace/report_line.h"

namespace circle {

inline constexpr int kJudgeFailedStatus = 1;
inline constexpr int kJudgeErrorStatus = 3;

struct JudgeTally {
    int passed;
    int failed;
    int errors;
    RequestCode refused;  // the first refused write of standard output
};

// Starts the lines: the header with --tsv.
void BeginJudgeLines(bool tsv);
void GiveVerdict(JudgeTally& tally, const char* path, bool passed, const ReportLine& detail);
void GiveError(JudgeTally& tally, const char* path, const char* reason);
// Counts an ended run's status (or the signal that ended it) for the summary.
void CountStatus(std::uint32_t status, int signal, bool timedOut);
// The last line and the summary; the command's status: 0 every case passed, 1 one
// failed, 3 none failed but one could not be judged, or the code of a refused write.
int EndJudgeLines(const JudgeTally& tally);

}  // namespace circle
