// The break request (Ctrl-C): recorded by the platform's handler, acted on in the
// program's ordinary flow before every platform request.
#pragma once

namespace circle {

// Async-signal-safe: only records that a break was requested.
void RecordBreakRequest();
// Whether a break was recorded and not yet acted on.
bool BreakRequestPending();
// When a break was requested: forget the record and end the run with status 255.
void CheckBreakRequest();

}  // namespace circle
