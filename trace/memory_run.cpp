#include "trace/memory_run.h"

#include <csetjmp>
#include <cstring>

#include "runtime/frame/termination.h"
#include "runtime/run_codes/run_codes.h"
#include "solver/check_sites.h"
#include "solver/program.h"

namespace circle {
namespace {

constexpr Handle kInputHandle = 5;
constexpr Handle kOutputHandle = 6;

// The run in progress: its input, what it wrote, and why it could not go on.
struct MemoryRun {
    HostFile input;             // the file, or kNoHostFile when the bytes are given
    const std::uint8_t* bytes;  // the bytes given, and their count
    std::uint32_t count;
    std::uint32_t inputRead;
    bool inputOpen;
    CircleRunOutput* output;
    MemoryRunEnd trouble;
    std::jmp_buf end;
};

MemoryRun run{};

bool SameName(const char* name, const char* expected) { return std::strcmp(name, expected) == 0; }

RequestCode OpenRead(const char* name, Handle* handle) {
    if (!SameName(name, kInputName)) return kCodeFileNotFound;
    run.inputOpen = true;
    *handle = kInputHandle;
    return 0;
}

RequestCode Create(const char* name, Handle* handle) {
    if (!SameName(name, kOutputName)) return kCodeAccessDenied;
    run.output->outPresent = true;
    run.output->outLength = 0;
    *handle = kOutputHandle;
    return 0;
}

// Standard output is a file, as where a grader's harness keeps it; circle.in is what
// the case's file is.
RequestCode IsCharacterDevice(Handle handle, bool* answer) {
    if (handle == kInputHandle) {
        *answer = run.input != kNoHostFile && IsCharacterFile(run.input);
        return 0;
    }
    if (handle != kStandardInput && handle != kStandardOutput && handle != kOutputHandle) return kCodeInvalidHandle;
    *answer = false;
    return 0;
}

// The reading stops the run's progress where the case is longer than a case may be,
// cannot be read, or a stop came: the run is then given up.
RequestCode Trouble(MemoryRunEnd why) {
    run.trouble = why;
    return kCodeReadFault;
}

RequestCode Read(Handle handle, std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    *done = 0;
    if (handle == kStandardInput) return 0;
    if (handle != kInputHandle) return kCodeInvalidHandle;
    if (run.input == kNoHostFile) {
        const std::uint32_t left = run.count - run.inputRead;
        *done = static_cast<std::uint16_t>(left < count ? left : count);
        std::memcpy(bytes, run.bytes + run.inputRead, *done);
        run.inputRead += *done;
        return 0;
    }
    if (run.inputRead >= kLongestCase) return Trouble(MemoryRunEnd::InputTooLong);
    const long got = ReadSome(run.input, bytes, count);
    if (got == kReadStopped) return Trouble(MemoryRunEnd::Stopped);
    if (got < 0) return Trouble(MemoryRunEnd::InputUnreadable);
    run.inputRead += static_cast<std::uint32_t>(got);
    *done = static_cast<std::uint16_t>(got);
    return 0;
}

void Keep(std::uint8_t* into, std::uint16_t room, std::uint16_t* length, const std::uint8_t* bytes,
          std::uint16_t count) {
    if (count > room - *length) {
        run.trouble = MemoryRunEnd::OutputTooLong;
        count = static_cast<std::uint16_t>(room - *length);
    }
    std::memcpy(into + *length, bytes, count);
    *length = static_cast<std::uint16_t>(*length + count);
}

RequestCode Write(Handle handle, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    CircleRunOutput& o = *run.output;
    if (handle == kStandardOutput) {
        Keep(o.stdoutBytes, kRunStdoutRoom, &o.stdoutLength, bytes, count);
    } else if (handle == kOutputHandle) {
        Keep(o.outBytes, kRunOutRoom, &o.outLength, bytes, count);
    } else {
        return kCodeInvalidHandle;
    }
    *done = count;
    return 0;
}

RequestCode Close(Handle handle) {
    if (handle == kInputHandle) run.inputOpen = false;
    if (handle != kInputHandle && handle != kOutputHandle && handle > kStandardError) return kCodeInvalidHandle;
    return 0;
}

void WriteDirect(std::uint8_t byte) {
    CircleRunOutput& o = *run.output;
    Keep(o.stdoutBytes, kRunStdoutRoom, &o.stdoutLength, &byte, 1);
}

// The command's own handling of signals stays in force: a break during the run is the
// command's stop, never the run's end.
void TakeOverEvents(const EventHandlers&) {}
void RestoreEvents() {}

const char* EnvironmentEntry(std::size_t index) { return kSystemPlatform.environmentEntry(index); }

[[noreturn]] void Exit(std::uint8_t status) { std::longjmp(run.end, status + 1); }

const PlatformServices kMemoryPlatform{OpenRead, Create,      IsCharacterDevice, Read,          Write,
                                       Close,    WriteDirect, TakeOverEvents,    RestoreEvents, EnvironmentEntry,
                                       Exit};

// The program in a frame of its own, so that no variable of RunInMemory lives in the
// frame that setjmp saved.
[[gnu::noinline]] void RunWholeProgram() { RunProgram(); }

// The checks made before the number is read and taken: a run ended at one of them
// refused it.
constexpr Place kBeforeNumberTaken[] = {kMainEntry, kReadInputEntry, kAfterOpenInput, kRangeOfN, kAfterReadN};

bool NumberTaken() {
    for (const Place& place : kBeforeNumberTaken)
        if (ErrorPlace == place) return false;
    return true;
}

}  // namespace

MemoryRunEnd RunInMemory(const std::uint8_t* bytes, std::uint32_t count, CircleRunOutput& output, bool* numberRead,
                         std::int16_t* value) {
    run.bytes = bytes;
    run.count = count;
    return RunInMemory(kNoHostFile, output, numberRead, value);
}

MemoryRunEnd RunInMemory(HostFile input, CircleRunOutput& output, bool* numberRead, std::int16_t* value) {
    output = CircleRunOutput{};
    run.input = input;
    run.inputRead = 0;
    run.inputOpen = false;
    run.output = &output;
    run.trouble = MemoryRunEnd::Ended;
    const PlatformServices* const system = platform;
    platform = &kMemoryPlatform;
    // The run-time allocates nothing and holds nothing to release: the jump from its exit
    // skips only trivially destructible frames.
    if (const int ended = setjmp(run.end); ended != 0) {
        platform = system;
        output.status = ended - 1;
        *numberRead = NumberTaken();
        *value = n;
        return run.trouble;
    }
    RunWholeProgram();
    platform = system;
    return MemoryRunEnd::Ended;  // never reached: the program ends by the platform's exit
}

}  // namespace circle
