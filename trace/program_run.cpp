#include "trace/program_run.h"

namespace circle {

Observed ObservedOf(const ProgramRun& run) {
    Observed seen{};
    seen.timedOut = run.timedOut;
    seen.timeoutSeconds = run.timeoutSeconds;
    seen.signal = run.signal;
    seen.status = run.status;
    seen.stdoutBytes = run.stdoutBytes;
    seen.stdoutKept = run.stdoutLength < kKeptStdout ? run.stdoutLength : kKeptStdout;
    seen.stdoutLength = run.stdoutLength;
    seen.stdoutOver = run.stdoutLength > kOutputCap;
    seen.outPresent = run.outPresent;
    seen.outBytes = run.outBytes;
    seen.outKept = run.outLength < kKeptOut ? run.outLength : kKeptOut;
    seen.outLength = run.outLength;
    seen.outOver = run.outLength > kOutputCap;
    seen.stderrOver = run.stderrLength > kOutputCap;
    if (run.errorLineLength > 0) {
        seen.errorLine = run.errorLine;
        seen.errorLineLength = run.errorLineLength;
    }
    return seen;
}

}  // namespace circle
