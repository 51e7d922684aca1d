/*
 * Turns an ended run into an Observed: ObservedOutputs takes the status and outputs, and the rest
 * is added here.
 */
#include "trace/program_run.h"

namespace circle {

Observed ObservedOf(const ProgramRun& run) {
    Observed seen =
        ObservedOutputs(run.status, run.stdoutBytes, run.stdoutLength, run.outPresent, run.outBytes, run.outLength);
    seen.timedOut = run.timedOut;
    seen.timeoutSeconds = run.timeoutSeconds;
    seen.signal = run.signal;
    seen.stderrOver = run.stderrLength > kOutputCap;
    // An empty first line leaves errorLine as ObservedOutputs made it.
    if (run.errorLineLength > 0) {
        seen.errorLine = run.errorLine;
        seen.errorLineLength = run.errorLineLength;
    }
    return seen;
}

}  // namespace circle
