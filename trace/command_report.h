// What --expect, --judge and --check say besides their results: a case's line on standard
// error, the progress on a terminal, and the summary at the end.
#pragma once

#include <cstdint>

#include "trace/report_line.h"

namespace circle {

inline constexpr char kToolPrefix[] = "circle-trace: ";

// Starts the clock and the progress over total cases (shown only on a terminal).
void BeginReport(int total);
// One more case done; redraws the progress now and then.
void CaseDone();
// Writes the line to the handle with the progress out of its way: 0, or the code of a
// refused write.
RequestCode SendCaseLine(const ReportLine& line, Handle handle);
// "circle-trace: PATH: REASON" on standard error, the path escaped as in a TSV field.
void SayCaseError(const char* path, const char* reason);
// The summary on standard error: "LABEL: C cases ..." with what follows, and the time
// since BeginReport.
void SendSummary(const ReportLine& summary);
// ", statuses S: C, ..." for every status counted (none when no status was).
void PutStatusCounts(ReportLine& line, const int* counts, int statuses);
// The seconds since BeginReport, with two decimals.
void PutElapsed(ReportLine& line);

}  // namespace circle
