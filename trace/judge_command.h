// circle-trace --judge: a program held to circle on each case.
#pragma once

namespace circle {

// "--judge PROGRAM [--timeout SECONDS] [-j JOBS] [--tsv] [--from LIST] [--] PATH...",
// the whole command line. Runs PROGRAM on each case as circle is run, JOBS at a time,
// and compares its standard output, circle.out and exit status with circle's own. The
// status: 0 every case passes, 1 a case failed, 3 none failed but one could not be
// judged, 2 a usage error, 255 or 141 a stop, or the code of a refused write.
int JudgeCommand(int argc, const char* const* argv);

}  // namespace circle
