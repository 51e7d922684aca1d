/*
 * Keeps a progress count on the terminal without letting it mix with other lines. BeginReport must
 * come first, as it sets the clock and total that CaseDone and PutElapsed use. Lines sent through
 * SendCaseLine erase the count before they are written, and the next CaseDone that is due draws it
 * again.
 */
#include "trace/command_report.h"

#include <chrono>

#include "trace/host_files.h"

namespace circle {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressInterval = std::chrono::milliseconds{100};
constexpr char kClearLine[] = "\r\033[K";

Clock::time_point started{};
Clock::time_point drawn{};
int caseTotal = 0;
int casesDone = 0;
bool showing = false;
bool onTerminal = false;

void Draw() {
    ReportLine line{};
    line.Put(kClearLine);
    line.PutInteger(casesDone);
    line.PutByte('/');
    line.PutInteger(caseTotal);
    line.Put(" cases");
    // Set only when the write succeeded, so Clear does not try to erase a count that was never
    // drawn.
    showing = SendReport(line, kStandardError) == 0;
    drawn = Clock::now();
}

void Clear() {
    if (!showing) return;
    ReportLine line{};
    line.Put(kClearLine);
    SendReport(line, kStandardError);
    showing = false;
}

}  // namespace

void BeginReport(int total) {
    started = Clock::now();
    // The first case done is drawn at once, the later ones at most once an interval.
    drawn = started - kProgressInterval;
    caseTotal = total;
    casesDone = 0;
    onTerminal = ErrorIsTerminal();
}

void CaseDone() {
    ++casesDone;
    if (onTerminal && Clock::now() - drawn >= kProgressInterval) Draw();
}

RequestCode SendCaseLine(const ReportLine& line, Handle handle) {
    // Done for either handle, because standard output may share the terminal with the progress on
    // standard error.
    Clear();
    return SendReport(line, handle);
}

void SayCaseError(const char* path, const char* reason) {
    ReportLine line{};
    line.Put(kToolPrefix);
    line.PutField(path);
    line.Put(": ");
    line.Put(reason);
    line.PutByte('\n');
    SendCaseLine(line, kStandardError);
}

void PutStatusCounts(ReportLine& line, const int* counts, int statuses) {
    // The first status counted gets the label and later ones a comma: counts of 3, 0, 2 give ",
    // statuses 0: 3, 2: 2".
    const char* separator = ", statuses ";
    for (int status = 0; status < statuses; ++status) {
        if (counts[status] == 0) continue;
        line.Put(separator);
        line.PutInteger(status);
        line.Put(": ");
        line.PutInteger(counts[status]);
        separator = ", ";
    }
}

void PutElapsed(ReportLine& line) {
    // Decimals are cut, not rounded: 12349 ms becomes 1234 hundredths and prints as "12.34 s".
    const auto centiseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count() / 10;
    line.PutInteger(centiseconds / 100);
    line.PutByte('.');
    line.PutByte(static_cast<std::uint8_t>('0' + centiseconds / 10 % 10));
    line.PutByte(static_cast<std::uint8_t>('0' + centiseconds % 10));
    line.Put(" s");
}

void SendSummary(const ReportLine& summary) { SendCaseLine(summary, kStandardError); }

}  // namespace circle
