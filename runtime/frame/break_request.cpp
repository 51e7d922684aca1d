#include "runtime/frame/break_request.h"

#include <csignal>

#include "runtime/frame/run_codes.h"
#include "runtime/frame/termination.h"

namespace circle {
namespace {

volatile std::sig_atomic_t breakRequested = 0;

}  // namespace

void RecordBreakRequest() { breakRequested = 1; }

void CheckBreakRequest() {
    if (breakRequested == 0) return;
    breakRequested = 0;
    Terminate(kBreakStatus);
}

}  // namespace circle
