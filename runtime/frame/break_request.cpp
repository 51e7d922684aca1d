#include "runtime/frame/break_request.h"

#include <atomic>

#include "runtime/frame/run_codes.h"
#include "runtime/frame/termination.h"

namespace circle {
namespace {

// Set from a signal handler or from another thread: lock-free, so safe in both.
std::atomic<bool> breakRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RecordBreakRequest() { breakRequested = true; }

void CheckBreakRequest() {
    if (!breakRequested.exchange(false)) return;
    Terminate(kBreakStatus);
}

}  // namespace circle
