// --expect's cases computed by several processes at once: worker k takes the cases k,
// k + jobs, k + 2 jobs..., and sends each result back through a pipe of its own, so that
// they come back in the order of the cases. The parent alone writes.
#pragma once

#include "trace/expectation.h"

namespace circle {

// Starts the workers for count cases; false where they cannot run (one job, one case,
// a system without fork), and the cases are then computed in this process.
bool StartExpectWorkers(int jobs, int count);
// The result of case index (cases asked for in order); false on a stop, or when the
// worker computing it has gone.
bool NextExpectation(int index, Expectation& e, const char** failure);
// Ends the workers that still run.
void EndExpectWorkers();

}  // namespace circle
