// circle-trace: the radius search of circle, shown pass by pass.
#pragma once

#include <cstdint>

#include "trace/trace_line.h"

namespace circle {

inline constexpr std::uint8_t kUsageStatus = 2;

// Sets up the arithmetic for a search of n in the frame StartUp began, with the trace
// lines that AngleSum writes going to the line counter.
void StartSearchRun(std::int16_t value);
// Writes the line to standard output; a refused write ends the run with its code.
void SendLine(const TraceLine& line);

// Runs the search for n under the run-time's frame and prints the header, the pass
// lines and the result line; the trace lines the search writes are counted, not shown.
[[noreturn]] void RunTrace(std::int16_t value);

// Runs the same search and writes an SVG picture of it to standard output.
[[noreturn]] void RunPicture(std::int16_t value);

// The command, every path of it inside the run-time's frame: a trace, a picture, the
// help or the version on standard output (a refused write ends it with the write's
// code), or the usage or the reason N is refused on standard error (status 2). A break
// ends any of them with 255.
[[noreturn]] void TraceCommand(int argc, const char* const* argv);

}  // namespace circle
