// circle-trace: the radius search of circle, shown pass by pass.
#pragma once

#include <cstdint>

#include "trace/trace_line.h"

namespace circle {

inline constexpr std::uint8_t kUsageStatus = 2;

// Starts the run-time's frame for a search of n, with the trace lines that AngleSum
// writes going to the line counter.
void StartSearchRun(std::int16_t value);
// Writes the line to standard output; a refused write ends the run with its code.
void SendLine(const TraceLine& line);

// Runs the search for n under the run-time's frame and prints the header, the pass
// lines and the result line; the trace lines the search writes are counted, not shown.
[[noreturn]] void RunTrace(std::int16_t value);

// Runs the same search and writes an SVG picture of it to standard output.
[[noreturn]] void RunPicture(std::int16_t value);

// The command: a trace, the usage (on standard error, status 2, when the arguments are
// wrong) or the version. Returns the exit status of what it did not hand to RunTrace.
int TraceCommand(int argc, const char* const* argv);

}  // namespace circle
