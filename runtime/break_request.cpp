#include "runtime/break_request.h"

#include <atomic>

#include "runtime/run_frame.h"

namespace circle {
namespace {

// Set from a signal handler or from another thread: lock-free, so safe in both.
std::atomic<bool> breakRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RecordBreakRequest() { breakRequested = true; }

bool BreakRequestPending() { return breakRequested; }

void CheckBreakRequest() {
    if (!breakRequested.exchange(false)) return;
    Terminate(kBreakStatus);
}

}  // namespace circle
