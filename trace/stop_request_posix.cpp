/*
 * Turns stop signals into one recorded status and a readable pipe end, so that a waiting loop
 * notices a stop or a child's end. TakeStopSignals has to run first: it saves the actions
 * RestoreStartSignals puts back and makes the pipe before a handler can write to it. DrainWake
 * empties the pipe alone; a recorded status stays.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <initializer_list>

#include "trace/stop_request.h"

namespace circle {
namespace {

std::atomic<int> stopStatus{0};
static_assert(std::atomic<int>::is_always_lock_free);
int wake[2] = {-1, -1};
constexpr int kTakenSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGXFSZ};
struct sigaction startActions[sizeof kTakenSignals / sizeof kTakenSignals[0]];

void Wake() {
    // A handler can run between a failed call and its errno check, so errno must be left as found.
    // A full pipe refuses the byte, but it is readable already.
    const int saved = errno;
    const char byte = 0;
    if (wake[1] >= 0) [[maybe_unused]]
        const ssize_t put = ::write(wake[1], &byte, 1);
    errno = saved;
}

void OnBreak(int) {
    int none = 0;
    // Swaps only from 0, so the first stop wins: SIGINT and then SIGPIPE still gives 255.
    stopStatus.compare_exchange_strong(none, kBreakStopStatus);
    Wake();
}

void OnPipe(int) { RequestPipeStop(); }

void OnChild(int) { Wake(); }

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked wait returns, and the stop is seen
    sigaction(signal, &action, nullptr);
}

bool StartedIgnored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void TakeStopSignals() {
    for (std::size_t i = 0; i < sizeof kTakenSignals / sizeof kTakenSignals[0]; ++i)
        sigaction(kTakenSignals[i], nullptr, &startActions[i]);
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    // A SIGHUP ignored from the start, as under nohup, stays ignored too.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        if (!StartedIgnored(signal)) Install(signal, OnBreak);
    Install(SIGPIPE, OnPipe);
    Install(SIGCHLD, OnChild);
    Install(SIGXFSZ, SIG_IGN);
}

void RestoreStartSignals() {
    // An ignored signal stays ignored across exec, so without this the started program would
    // inherit the ignored SIGXFSZ.
    for (std::size_t i = 0; i < sizeof kTakenSignals / sizeof kTakenSignals[0]; ++i)
        sigaction(kTakenSignals[i], &startActions[i], nullptr);
}

int StopStatus() { return stopStatus.load(); }

void RequestPipeStop() {
    int none = 0;
    stopStatus.compare_exchange_strong(none, kPipeStopStatus);
    Wake();
}

int WakeDescriptor() { return wake[0]; }

void DrainWake() {
    char bytes[64];
    while (wake[0] >= 0 && ::read(wake[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace circle
