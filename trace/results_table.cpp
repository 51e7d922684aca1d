/*
 * Computes circle's result for a series of n and hands each row to a sink, and reads the table
 * command's arguments. WriteTableRows starts the search run once; TableRow then sets the shared n
 * before each search.
 */
#include "trace/results_table.h"

#include <cstring>

#include "runtime/arithmetic/chosen_unit.h"
#include "solver/find_radius.h"
#include "solver/program.h"
#include "trace/expect_command.h"
#include "trace/line_counter.h"
#include "trace/pass_lines.h"
#include "trace/processors.h"
#include "trace/run_output.h"
#include "trace/trace.h"

namespace circle {
namespace {

constexpr char kJobsOption[] = "-j";
constexpr char kUsage[] = "usage: circle-trace --table [-j N]\n";

template <class Unit>
TraceLine TableRow(std::int16_t value) {
    n = value;
    // The counter runs on from row to row, so a row's own lines are the difference.
    const std::uint32_t before = CountedLines();
    const Real6 lo = SearchRadius<Unit>();
    TraceLine row{};
    PutInteger(row, value);
    row.Tab();
    PutReal<Unit>(row, lo, kResultDecimals);
    row.Tab();
    PutInteger(row, static_cast<std::int32_t>(CountedLines() - before));
    row.End();
    return row;
}

}  // namespace

void WriteTableRows(int first, int step, RowSink sink) {
    StartSearchRun(0);
    OnChosenUnit([first, step, sink]<class Unit>() {
        // First 1 and step 4 give -32767, -32763 and so on. The 32-bit value can pass 32767, which
        // ends the loop.
        for (std::int32_t value = kLowestN + first; value <= kHighestN; value += step)
            sink(TableRow<Unit>(static_cast<std::int16_t>(value)));
    });
}

int TableCommand(int argc, const char* const* argv) {
    int jobs = AvailableProcessors();
    if (argc == 4 && std::strcmp(argv[2], kJobsOption) == 0) jobs = ReadJobs(argv[3]);
    if ((argc != 2 && argc != 4) || jobs == 0) {
        WriteText(kUsage, kStandardError);
        return kUsageStatus;
    }
    return WriteTable(jobs);
}

}  // namespace circle
