// The platform services on Linux: file descriptors for handles, errno mapped onto the
// codes of refused requests, signals for the break request and the divide fault.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "runtime/break_request.h"
#include "runtime/errno_codes.h"
#include "runtime/platform.h"
#include "runtime/run_frame.h"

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

void OnBreak(int) { RecordBreakRequest(); }

// An integer division fault ends the run at the faulting instruction, its address made
// relative to the program image.
void OnDivideFault(int, siginfo_t* info, void*) {
    const auto address =
        reinterpret_cast<unsigned long>(info->si_addr) - reinterpret_cast<unsigned long>(&__executable_start);
    const Place place{static_cast<std::uint16_t>(address / kParagraph),
                      static_cast<std::uint16_t>(address % kParagraph)};
    RunError(kCodeDivideFault, place);
}

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked request returns with EINTR
    sigaction(signal, &action, nullptr);
}

void TakeOverEvents() {
    for (SavedAction& entry : saved) sigaction(entry.signal, nullptr, &entry.action);
    Install(SIGINT, OnBreak);
    struct sigaction divide {};
    divide.sa_sigaction = OnDivideFault;
    sigemptyset(&divide.sa_mask);
    divide.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(SIGFPE, &divide, nullptr);
    Install(SIGXFSZ, SIG_IGN);
}

// Puts back the saved dispositions. Only the message is written after this: SIGXFSZ is
// held blocked, so that on an output at its file-size limit the message's writes still
// fail as on a full disk rather than kill the run; a signal held back ends with the process.
void RestoreEvents() {
    for (const SavedAction& entry : saved) sigaction(entry.signal, &entry.action, nullptr);
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &fileSize, nullptr);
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
// file-size limit reports the count written so far.
RequestCode Write(Handle handle, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    std::uint16_t written = 0;
    while (written < count) {
        const long put = Retrying([&] { return static_cast<long>(::write(handle, bytes + written, count - written)); });
        if (put < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                AwaitWritable(handle);
                continue;
            }
            if (IsFullDisk(errno) && !IsCharacter(handle)) break;
            return CodeForErrno(errno, Request::Write);
        }
        written = static_cast<std::uint16_t>(written + put);
    }
    *done = written;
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

const PlatformServices kSystemPlatform{OpenRead, Create,      IsCharacterDevice, Read,          Write,
                                       Close,    WriteDirect, TakeOverEvents,    RestoreEvents, EnvironmentEntry,
                                       Exit};
const PlatformServices* platform = &kSystemPlatform;

}  // namespace circle
