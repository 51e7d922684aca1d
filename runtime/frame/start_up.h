// The start of a run.
#pragma once

namespace circle {

// The run's state as before any run: IoStatus, ExitStatus, ErrorPlace, StackFloor and
// StackInUse zeroed, StdInput and StdOutput all zero bytes (neither bound nor open).
void ResetRunState();

// Resets the run's state, takes over the platform's events and opens StdInput and
// StdOutput on the process's standard input and output.
void StartUp();

}  // namespace circle
