// The platform services on Linux: file descriptors for handles, errno mapped onto the
// codes of refused requests, signals for the break request and the divide fault.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "runtime/platform/linux/errno_codes.h"
#include "runtime/platform/platform.h"

extern char** environ;
extern "C" char __executable_start;  // the first byte of the program image

namespace circle {
namespace {

constexpr mode_t kCreateMode = 0666;
constexpr unsigned kParagraph = 16;

struct SavedAction {
    int signal;
    struct sigaction action;
};
SavedAction saved[] = {{SIGINT, {}}, {SIGFPE, {}}, {SIGXFSZ, {}}};

// The run's handlers; none until the events are taken over.
EventHandlers handlers{};
// Where a break is recorded, from the run's start on (read by the signal handler); and
// SIGINT's disposition as the process was started with it, saved there.
std::atomic<void (*)()> recordBreak{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free);
bool breaksTakenAtStart = false;
struct sigaction startBreakAction {};

bool StartedIgnored(int signal) {
    for (const SavedAction& entry : saved)
        if (entry.signal == signal) return entry.action.sa_handler == SIG_IGN;
    return false;
}

void OnBreak(int) {
    if (void (*const record)() = recordBreak; record != nullptr) record();
}

void CheckBreakRequest() {
    if (handlers.checkBreak != nullptr) handlers.checkBreak();
}

bool RaisedByDivision(const siginfo_t* info) { return info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF; }

// A SIGFPE that the processor raised for an integer division is a fault of the run's
// own flow, raised synchronously, and ends the run at the faulting instruction, its
// address made relative to the program image. One sent by another process is no fault
// of the run: it meets what it would have met without the run, ignored when the run was
// started with it ignored, else the default action.
void OnDivideFault(int signal, siginfo_t* info, void*) {
    if (!RaisedByDivision(info)) {
        if (StartedIgnored(signal)) return;
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        raise(signal);  // not blocked in this handler (SA_NODEFER): taken at once
        return;
    }
    const auto address =
        reinterpret_cast<unsigned long>(info->si_addr) - reinterpret_cast<unsigned long>(&__executable_start);
    handlers.divideFault(static_cast<std::uint16_t>(address / kParagraph),
                         static_cast<std::uint16_t>(address % kParagraph));
}

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked request returns with EINTR
    sigaction(signal, &action, nullptr);
}

// Saves the three dispositions, then takes the signals over:
// - SIGINT, the break request, unless the run was started with it ignored (a background
//   job, a nohup start): a parent that chose to shield the run from Ctrl-C is obeyed.
// - SIGFPE always: a division fault raised by the processor cannot be ignored (the
//   kernel would end the process by it), so the handler is the only way it ends the run
//   with its code; a SIGFPE sent from outside still meets the disposition saved here.
// - SIGXFSZ is ignored either way, so that a file-size limit acts as a full disk.
// When the breaks were taken at the run's start, SIGINT's saved disposition is the one
// the process was started with.
void TakeOverEvents(const EventHandlers& run) {
    handlers = run;
    recordBreak = run.recordBreak;
    for (SavedAction& entry : saved) {
        sigaction(entry.signal, nullptr, &entry.action);
        if (entry.signal == SIGINT && breaksTakenAtStart) entry.action = startBreakAction;
    }
    if (!StartedIgnored(SIGINT)) Install(SIGINT, OnBreak);
    struct sigaction divide {};
    divide.sa_sigaction = OnDivideFault;
    sigemptyset(&divide.sa_mask);
    divide.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(SIGFPE, &divide, nullptr);
    Install(SIGXFSZ, SIG_IGN);
}

// Puts back the saved dispositions. Only the message is written after this, and the
// process ends: SIGINT and SIGXFSZ are held blocked first, so that a break after the
// final closes neither cuts the message nor ends the process by the signal (the run
// keeps its own status), and on an output at its file-size limit the message's writes
// still fail as on a full disk. A signal held back ends with the process.
void RestoreEvents() {
    sigset_t heldBack;
    sigemptyset(&heldBack);
    sigaddset(&heldBack, SIGINT);
    sigaddset(&heldBack, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &heldBack, nullptr);
    for (const SavedAction& entry : saved) sigaction(entry.signal, &entry.action, nullptr);
}

// Runs one request; EINTR retries it after the break check.
template <class Request>
long Retrying(Request request) {
    for (;;) {
        CheckBreakRequest();
        const long result = request();
        if (result >= 0 || errno != EINTR) return result;
    }
}

RequestCode Open(const char* name, int flags, Handle* handle) {
    const long fd = Retrying([&] { return static_cast<long>(::open(name, flags, kCreateMode)); });
    if (fd < 0) return CodeForErrno(errno, Request::Other);
    *handle = static_cast<Handle>(fd);
    return 0;
}

RequestCode OpenRead(const char* name, Handle* handle) {
    if (const RequestCode code = Open(name, O_RDONLY | O_CLOEXEC, handle); code != 0) return code;
    struct stat status {};
    if (::fstat(*handle, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(*handle);
        return kCodeAccessDenied;
    }
    return 0;
}

RequestCode Create(const char* name, Handle* handle) {
    return Open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, handle);
}

bool IsCharacter(Handle handle) {
    struct stat status {};
    return ::fstat(handle, &status) == 0 && S_ISCHR(status.st_mode);
}

RequestCode IsCharacterDevice(Handle handle, bool* answer) {
    CheckBreakRequest();
    struct stat status {};
    if (::fstat(handle, &status) != 0) return CodeForErrno(errno, Request::Other);
    *answer = S_ISCHR(status.st_mode);
    return 0;
}

RequestCode Read(Handle handle, std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    const long got = Retrying([&] { return static_cast<long>(::read(handle, bytes, count)); });
    if (got < 0) return CodeForErrno(errno, Request::Read);
    *done = static_cast<std::uint16_t>(got);
    return 0;
}

void AwaitWritable(Handle handle) {
    struct pollfd entry {
        handle, POLLOUT, 0
    };
    ::poll(&entry, 1, -1);
}

// Writes until every byte is written. A write that stops early on a full disk or a
// file-size limit reports the count written so far. *done follows every part, as the
// break check before the next part may end the run.
RequestCode Write(Handle handle, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    *done = 0;
    while (*done < count) {
        const std::uint16_t written = *done;
        const long put = Retrying([&] { return static_cast<long>(::write(handle, bytes + written, count - written)); });
        if (put < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                AwaitWritable(handle);
                continue;
            }
            if (IsFullDisk(errno) && !IsCharacter(handle)) break;
            return CodeForErrno(errno, Request::Write);
        }
        *done = static_cast<std::uint16_t>(written + put);
    }
    return 0;
}

RequestCode Close(Handle handle) {
    CheckBreakRequest();
    if (::close(handle) == 0) return 0;
    // Linux releases the descriptor even when close is interrupted.
    if (errno == EINTR) {
        CheckBreakRequest();
        return 0;
    }
    return CodeForErrno(errno, Request::Other);
}

// The message byte waits for room on a non-blocking output as any write does; it makes
// no break check, and a byte the output refuses otherwise is given up.
void WriteDirect(std::uint8_t byte) {
    while (::write(kStandardOutput, &byte, 1) < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            AwaitWritable(kStandardOutput);
        } else if (errno != EINTR) {
            return;
        }
    }
}

const char* EnvironmentEntry(std::size_t index) { return environ[index]; }

void Exit(std::uint8_t status) { ::_exit(status); }

}  // namespace

// A run started with SIGINT ignored leaves it ignored, as TakeOverEvents does.
void TakeBreaksFromTheStart(void (*record)()) {
    recordBreak = record;
    sigaction(SIGINT, nullptr, &startBreakAction);
    breaksTakenAtStart = true;
    if (startBreakAction.sa_handler != SIG_IGN) Install(SIGINT, OnBreak);
}

const PlatformServices kSystemPlatform{OpenRead, Create,      IsCharacterDevice, Read,          Write,
                                       Close,    WriteDirect, TakeOverEvents,    RestoreEvents, EnvironmentEntry,
                                       Exit};
const PlatformServices* platform = &kSystemPlatform;

}  // namespace circle
