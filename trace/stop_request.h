// A stop of --expect, --judge or --check: a break (SIGINT, SIGTERM, SIGHUP; Ctrl-C on
// Windows) or the reader of standard output gone (SIGPIPE). The handlers only record it;
// the command ends its children, removes what it made and then ends with the status.
#pragma once

#include <cstdint>

namespace circle {

inline constexpr int kBreakStopStatus = 255;
inline constexpr int kPipeStopStatus = 141;  // as a shell reports an end by SIGPIPE

// Takes the signals over (SIGINT stays ignored where the command was started with it
// ignored) and ignores SIGXFSZ, so that a file-size limit refuses a write instead.
void TakeStopSignals();
// In a child about to start another program: the dispositions and mask the command
// started with.
void RestoreStartSignals();
// 0 while no stop was requested, else the status to end with.
int StopStatus();
// A write to standard output met a reader that is gone.
void RequestPipeStop();
// Where the system needs it: a descriptor that becomes readable on a stop or on a
// child's end (-1 on Windows), and the wake-up emptied after a wait.
int WakeDescriptor();
void DrainWake();

}  // namespace circle
