// Breaks sent again and again to circle while the write-out of its trace waits: the
// same table of runs for the Linux executable and for the Windows one under Wine.
#pragma once

#include <ostream>

#include "runtime/testing/child_process/child_process.h"

namespace circle::testing {

struct RepeatedBreaks {
    const char* name;
    int breaks;
    friend void PrintTo(const RepeatedBreaks& row, std::ostream* out) { *out << row.name; }
};

// Once, twice, a hundred times, and a storm: enough breaks that a run nesting its end in
// each would overflow a stack of kStormStack bytes.
inline constexpr RepeatedBreaks kRepeatedBreaks[] = {
    {"OneBreak", 1}, {"TwoBreaks", 2}, {"AHundredBreaks", 100}, {"AStormOfBreaks", 1000}};
inline constexpr rlim_t kStormStack = 64 * 1024;

// Runs circle (the options' executable, wrapper and limits) on n = 5 with standard output
// a pipe that is full; sends the breaks, each once the run is back waiting in its write,
// then reads the pipe. The run ends with 255 and no message, every trace line arrives
// once, and circle.out keeps what an earlier run left.
void ExpectRepeatedBreaksEndWith255(ChildOptions options, int breaks);

}  // namespace circle::testing
