// circle-trace --check: a tree of results held to the expected outputs --expect --out wrote.
#pragma once

namespace circle {

// "--check [--tsv] [-j JOBS] [--] EXPECTED ACTUAL", the whole command line. A case is a
// directory under EXPECTED holding "status"; ACTUAL/REL must hold the same "stdout" and
// "circle.out" bytes (or the same absence) and the same status number. Lines, summary
// and statuses as --judge's.
int CheckCommand(int argc, const char* const* argv);

}  // namespace circle
