#include "runtime/frame/break_request.h"

#include <atomic>

#include "runtime/frame/termination.h"

namespace circle {
namespace {

// Set from a signal handler or from another thread: lock-free, so safe in both. A whole
// word, which every target's atomic instructions handle (RISC-V has none for a byte).
std::atomic<int> breakRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void RecordBreakRequest() { breakRequested = 1; }

bool BreakRequested() { return breakRequested != 0; }

void CheckBreakRequest() {
    if (breakRequested.exchange(0) == 0) return;
    TerminateOnBreak();
}

}  // namespace circle
