// A stop on Windows: Ctrl-C, Ctrl-Break or the console closing, taken by a console
// control handler on a thread of its own. A reader gone shows as a refused write there
// (no SIGPIPE), so RequestPipeStop is reached from WriteOutput only.
#include <windows.h>

#include <atomic>

#include "trace/stop_request.h"

namespace circle {
namespace {

std::atomic<int> stopStatus{0};
static_assert(std::atomic<int>::is_always_lock_free);

void Request(int status) {
    int none = 0;
    stopStatus.compare_exchange_strong(none, status);
}

BOOL WINAPI OnConsoleEvent(DWORD) {
    Request(kBreakStopStatus);
    return TRUE;
}

}  // namespace

void TakeStopSignals() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void RestoreStartSignals() {}

int StopStatus() { return stopStatus.load(); }

void RequestPipeStop() { Request(kPipeStopStatus); }

int WakeDescriptor() { return -1; }

void DrainWake() {}

}  // namespace circle
