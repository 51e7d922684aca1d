// The break request (Ctrl-C): recorded by the signal handler, acted on in the
// program's ordinary flow before every platform request.
#pragma once

namespace circle {

// Async-signal-safe: only records that a break was requested.
void RecordBreakRequest();
// When a break was requested: forget the record and end the run with status 255.
void CheckBreakRequest();

}  // namespace circle
