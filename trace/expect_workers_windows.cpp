// On Windows a process cannot be forked: the cases are computed in the command's own
// process, one after another.
#include "trace/expect_workers.h"

namespace circle {

bool StartExpectWorkers(int, int) { return false; }

bool NextExpectation(int, Expectation&, const char**) { return false; }

void EndExpectWorkers() {}

}  // namespace circle
