// circle-trace --expect: what circle gives for each of many circle.in files, found by
// running circle's own program on each, several at once.
#pragma once

namespace circle {

// "--expect [--tsv] [-j N] PATH...", the arguments after the program's name. Each PATH
// is a circle.in file or a directory that holds one. Without --tsv it writes beside each
// input its standard output, circle.out (or removes a stale one when circle would write
// none) and exit status; with --tsv one tab-separated line per case on standard output.
// A PATH that gives no case is said on standard error; the status is then 1, and 2 for a
// usage error, 0 otherwise.
int ExpectCommand(int argc, const char* const* argv);

// The N of "-j N": a whole number from 1 up, at most the most jobs there may be; 0 when
// the text is none.
int ReadJobs(const char* text);

}  // namespace circle
