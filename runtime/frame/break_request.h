// The break request (Ctrl-C): recorded by the platform's handler, acted on in the
// program's ordinary flow before every platform request.
#pragma once

namespace circle {

// Safe in a signal handler and on a thread of its own: only records that a break was
// requested.
void RecordBreakRequest();
// When a break was requested: forget the record and end the run with status 255 (or,
// during the final closes, have them go round again with it).
void CheckBreakRequest();
// Whether a break is recorded and not yet acted on: for a command that must end what it
// started (its child processes) before CheckBreakRequest ends the run.
bool BreakRequested();

}  // namespace circle
