// A case's expected files written as one set: NAMEstdout, NAMEcircle.out (only where
// circle writes it) and NAMEstatus, for a prefix NAME such as "dir/expected." or
// "out/case/". The new files are written aside first; the old status goes before any
// file of the set is replaced and the new one comes last, so that after an interruption
// or a failed write the set is the old complete one, the new complete one, or has no
// status file. A link in the place of a file is replaced, never followed.
#pragma once

#include "trace/run_output.h"

namespace circle {

// nullptr, or why the set could not be written.
const char* WriteExpectedSet(const char* prefix, const CircleRunOutput& output);

}  // namespace circle
