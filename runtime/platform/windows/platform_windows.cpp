// The platform services on Windows: a small table of the system's file handles, its
// error values mapped onto the codes of refused requests, a console control handler for
// the break request and a vectored exception handler for the divide fault. Bytes go in
// and out as they are: no C run-time text mode, no code-page translation.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/platform/platform.h"
#include "runtime/platform/windows/windows_error_codes.h"

namespace circle {
namespace {

// Handles 0 to 2 are the standard input, output and error; named files take the others.
constexpr Handle kHandleCount = 20;
constexpr Handle kFirstFileHandle = 3;
constexpr unsigned kParagraph = 16;
constexpr DWORD kCancelRetryMilliseconds = 10;
constexpr UINT kErrorMode = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
constexpr ULONG kCallFirst = 1;

HANDLE files[kHandleCount] = {};
HANDLE programThread = nullptr;
PVOID divideHandler = nullptr;
UINT savedErrorMode = 0;

// The run's handlers; none until the events are taken over.
EventHandlers handlers{};
// Set by the console handler after it has recorded a break, cleared when the program's
// flow reaches a break check: until then the canceller cancels the request the program
// is blocked in.
std::atomic<bool> breakOnItsWay{false};
std::atomic<bool> cancellerStops{false};
// Where the console handler records a break, and whether it does: from the run's start
// (or the take-over of the events) until the events are put back. Once they are, it
// takes the breaks all the same and drops them, so that the run keeps its own status:
// the system's handling of a break would end the process at once (with 0 under Wine).
std::atomic<void (*)()> recordBreak{nullptr};
std::atomic<bool> takingBreaks{false};
bool consoleHandlerAdded = false;
static_assert(std::atomic<bool>::is_always_lock_free);
// The canceller's thread, and the event by which the console handler wakes it (kept for
// the process's life: a late handler may still set it).
HANDLE canceller = nullptr;
HANDLE breakArrived = nullptr;

void CheckBreakRequest() {
    breakOnItsWay = false;
    if (handlers.checkBreak != nullptr) handlers.checkBreak();
}

HANDLE SystemHandle(Handle handle) {
    if (handle == kStandardInput) return ::GetStdHandle(STD_INPUT_HANDLE);
    if (handle == kStandardOutput) return ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == kStandardError) return ::GetStdHandle(STD_ERROR_HANDLE);
    return handle < kHandleCount ? files[handle] : nullptr;
}

RequestCode LastErrorCode() { return CodeForSystemError(::GetLastError()); }

// Runs one request; a request cancelled by the break handler meets the break check and,
// when no break is pending any more, is made again.
template <class Request>
BOOL Retrying(Request request) {
    for (;;) {
        CheckBreakRequest();
        if (request()) return TRUE;
        if (::GetLastError() != ERROR_OPERATION_ABORTED) return FALSE;
    }
}

RequestCode Open(const char* name, DWORD access, DWORD share, DWORD disposition, Handle* handle) {
    CheckBreakRequest();
    Handle free = kFirstFileHandle;
    while (free < kHandleCount && files[free] != nullptr) ++free;
    if (free == kHandleCount) return kCodeTooManyOpenFiles;
    // No security attributes: the handle is not inherited by child processes.
    const HANDLE opened = ::CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return LastErrorCode();
    files[free] = opened;
    *handle = free;
    return 0;
}

// A directory is refused with access denied by the system itself.
RequestCode OpenRead(const char* name, Handle* handle) {
    return Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle);
}

RequestCode Create(const char* name, Handle* handle) {
    return Open(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, handle);
}

bool IsCharacter(Handle handle) { return ::GetFileType(SystemHandle(handle)) == FILE_TYPE_CHAR; }

RequestCode IsCharacterDevice(Handle handle, bool* answer) {
    CheckBreakRequest();
    ::SetLastError(NO_ERROR);
    const DWORD type = ::GetFileType(SystemHandle(handle));
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return LastErrorCode();
    *answer = type == FILE_TYPE_CHAR;
    return 0;
}

// One read; the end of a pipe whose writer has gone is the end of the file.
RequestCode Read(Handle handle, std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    DWORD got = 0;
    if (!Retrying([&] { return ::ReadFile(SystemHandle(handle), bytes, count, &got, nullptr); })) {
        if (::GetLastError() != ERROR_BROKEN_PIPE) return LastErrorCode();
        got = 0;
    }
    *done = static_cast<std::uint16_t>(got);
    return 0;
}

// Writes until every byte is written. A full disk file reports the count written so far,
// and so does a write that takes nothing without a reason, rather than be made forever;
// a full character device refuses the write, as it never takes bytes in silence.
// *done follows every part, as the break check before the next part may end the run.
RequestCode Write(Handle handle, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    *done = 0;
    while (*done < count) {
        const std::uint16_t written = *done;
        const DWORD rest = static_cast<DWORD>(count - written);
        DWORD put = 0;
        if (!Retrying([&] { return ::WriteFile(SystemHandle(handle), bytes + written, rest, &put, nullptr); })) {
            const SystemError error = ::GetLastError();
            if (IsFullDiskError(error) && !IsCharacter(handle)) break;
            return CodeForWriteError(error);
        }
        if (put == 0) break;
        *done = static_cast<std::uint16_t>(written + put);
    }
    return 0;
}

RequestCode Close(Handle handle) {
    CheckBreakRequest();
    const HANDLE system = SystemHandle(handle);
    if (handle >= kFirstFileHandle && handle < kHandleCount) files[handle] = nullptr;
    if (!::CloseHandle(system)) return LastErrorCode();
    return 0;
}

// The message byte: no break check; a byte the output refuses is given up.
void WriteDirect(std::uint8_t byte) {
    DWORD put = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), &byte, 1, &put, nullptr);
}

// The canceller's thread: once woken, cancels the request the program is blocked in,
// again and again until the program has taken the break (a request it was about to make
// when one cancel came is cancelled by the next).
DWORD WINAPI CancelWhileABreakIsOnItsWay(void*) {
    while (::WaitForSingleObject(breakArrived, INFINITE) == WAIT_OBJECT_0 && !cancellerStops) {
        while (breakOnItsWay && !cancellerStops) {
            ::CancelSynchronousIo(programThread);
            ::Sleep(kCancelRetryMilliseconds);
        }
    }
    return 0;
}

// Runs on a thread the system starts for the event, holding the console's lock: records
// the break, wakes the canceller and returns at once, however many breaks come and
// whenever they come. It cancels nothing itself: a handler that started just before the
// events were put back must not cancel a write of the message. Other events keep the
// system's handling.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (takingBreaks) {
        recordBreak.load()();
        breakOnItsWay = true;
        ::SetEvent(breakArrived);
    }
    return TRUE;
}

// Takes the breaks with record: the event the canceller waits on first, then the handler
// that may set it. The handler stays registered until the process ends.
void TakeBreaks(void (*record)()) {
    if (breakArrived == nullptr) breakArrived = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    recordBreak = record;
    takingBreaks = true;
    if (!consoleHandlerAdded) consoleHandlerAdded = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

// An integer division fault ends the run at the faulting instruction, its address made
// relative to the program image.
LONG WINAPI OnException(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_INT_DIVIDE_BY_ZERO) return EXCEPTION_CONTINUE_SEARCH;
    const auto address = reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress) -
                         reinterpret_cast<std::uintptr_t>(::GetModuleHandleA(nullptr));
    handlers.divideFault(static_cast<std::uint16_t>(address / kParagraph),
                         static_cast<std::uint16_t>(address % kParagraph));
    return EXCEPTION_CONTINUE_SEARCH;  // not reached: the handler ends the run
}

void TakeOverEvents(const EventHandlers& run) {
    handlers = run;
    savedErrorMode = ::SetErrorMode(kErrorMode);
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &programThread, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    breakOnItsWay = false;
    cancellerStops = false;
    TakeBreaks(run.recordBreak);
    canceller = ::CreateThread(nullptr, 0, CancelWhileABreakIsOnItsWay, nullptr, 0, nullptr);
    divideHandler = ::AddVectoredExceptionHandler(kCallFirst, OnException);
}

// The console handler is not removed, since removing it waits for the console's lock,
// which a running handler holds: it stays in the list and from now on drops the breaks,
// so that one after the final closes leaves the run's status. The canceller is stopped
// before anything more is written, so that it cancels none of the message's writes.
void RestoreEvents() {
    takingBreaks = false;
    cancellerStops = true;
    ::SetEvent(breakArrived);
    ::WaitForSingleObject(canceller, INFINITE);
    ::CloseHandle(canceller);
    canceller = nullptr;
    if (divideHandler != nullptr) ::RemoveVectoredExceptionHandler(divideHandler);
    divideHandler = nullptr;
    ::SetErrorMode(savedErrorMode);
}

// The strings of the environment block, one after another, the block ending with an
// empty one. Entries are asked for in order, so the walk goes on from the last one given.
const char* EnvironmentEntry(std::size_t index) {
    static const char* block = ::GetEnvironmentStringsA();
    static const char* cursor = block;
    static std::size_t cursorIndex = 0;
    if (block == nullptr) return nullptr;
    if (index < cursorIndex) {
        cursor = block;
        cursorIndex = 0;
    }
    for (; cursorIndex < index && *cursor != '\0'; ++cursorIndex)
        while (*cursor++ != '\0') {
        }
    return *cursor == '\0' ? nullptr : cursor;
}

void Exit(std::uint8_t status) { ::ExitProcess(status); }

}  // namespace

void TakeBreaksFromTheStart(void (*record)()) { TakeBreaks(record); }

const PlatformServices kSystemPlatform{OpenRead, Create,      IsCharacterDevice, Read,          Write,
                                       Close,    WriteDirect, TakeOverEvents,    RestoreEvents, EnvironmentEntry,
                                       Exit};
const PlatformServices* platform = &kSystemPlatform;

}  // namespace circle
