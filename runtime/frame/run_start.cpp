/*
 * Connects the platform's breaks to the run's record.
 */
#include "runtime/frame/run_start.h"

#include "runtime/frame/break_request.h"
#include "runtime/platform/platform.h"

namespace circle {

// Works before constructors run: the recorder's flag is constant-initialised.
void BeginRun() { TakeBreaksFromTheStart(RecordBreakRequest); }

}  // namespace circle
