// circle-trace --table: circle's result for every n, one tab-separated line each.
#pragma once

#include <cstdint>

#include "trace/trace_line.h"

namespace circle {

// Where the rows go.
using RowSink = void (*)(const TraceLine& row);

// Starts the run-time's frame and writes the row of every step-th n from the first,
// -32768 + first, on: "n", the text circle writes to circle.out without its line end,
// and the number of trace lines circle writes, separated by tabs.
void WriteTableRows(int first, int step, RowSink sink);

// The whole table, n = -32768 to 32767 in order, computed in up to jobs parts at once;
// the exit status.
int WriteTable(int jobs);

// "--table [-j N]", the arguments after the program's name; the exit status.
int TableCommand(int argc, const char* const* argv);

}  // namespace circle
