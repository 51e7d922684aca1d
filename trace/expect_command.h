// circle-trace --expect: what circle gives for each case, computed by circle's own
// program in this process on a platform that holds its files in memory.
#pragma once

namespace circle {

// "--expect [--tsv] [--out DIR] [-j JOBS] [--from LIST] [--] PATH...", the whole
// command line. Without --tsv or --out it writes beside each case its standard output,
// circle.out (or removes a stale one where circle writes none) and exit status; with
// --out under DIR; with --tsv one row per case on standard output. A path that gives no
// case, or a case whose files cannot be written, is said on standard error and makes the
// status 1; 2 for a usage error; 255 or 141 for a stop; the code of a refused write of
// the command's own output.
int ExpectCommand(int argc, const char* const* argv);

// The N of "-j N": a whole number from 1 up, read as N is, cut to the most jobs there may
// be; 0 when the text is none.
int ReadJobs(const char* text);

}  // namespace circle
