// The platform services in a browser page (WebAssembly): the page holds "circle.in" and
// takes what the run writes, through the host functions of browser_host.js. There is no
// file system, no break request (a page has no Ctrl-C to give the run; nothing is taken
// over), and the environment is the one string "87=N": the software unit, as a browser
// has no x87 unit.
#include <unistd.h>

#include <cstddef>

#include "runtime/platform/browser/browser_host.h"
#include "runtime/platform/platform.h"

namespace circle {
namespace {

// The handles of the two files the page has, above DOS's five standard ones.
constexpr Handle kInputFileHandle = 5;
constexpr Handle kOutputFileHandle = 6;

constexpr char kInputFileName[] = "circle.in";
constexpr char kOutputFileName[] = "circle.out";
const char* const kEnvironment[] = {"87=N", nullptr};

bool SameName(const char* name, const char* expected) {
    while (*name != '\0' && *name == *expected) {
        ++name;
        ++expected;
    }
    return *name == *expected;
}

// Only "circle.in" is there to be read; any other name is not found.
RequestCode OpenRead(const char* name, Handle* handle) {
    if (!SameName(name, kInputFileName)) return kCodeFileNotFound;
    *handle = kInputFileHandle;
    return 0;
}

// Only "circle.out" can be made; the page has no room for any other file.
RequestCode Create(const char* name, Handle* handle) {
    if (!SameName(name, kOutputFileName)) return kCodeAccessDenied;
    CircleHostCreateOutput();
    *handle = kOutputFileHandle;
    return 0;
}

// Standard output is the page's console: a character device, so each trace line reaches
// the page as it is made. "circle.out" is a disk file.
RequestCode IsCharacterDevice(Handle handle, bool* answer) {
    if (handle != kStandardOutput && handle != kOutputFileHandle) return kCodeInvalidHandle;
    *answer = handle == kStandardOutput;
    return 0;
}

// Standard input is empty; "circle.in" gives its bytes in order.
RequestCode Read(Handle handle, std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    if (handle == kStandardInput) {
        *done = 0;
        return 0;
    }
    if (handle != kInputFileHandle) return kCodeInvalidHandle;
    *done = CircleHostReadInput(bytes, count);
    return 0;
}

RequestCode Write(Handle handle, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    if (handle == kStandardOutput) {
        CircleHostWrite(kHostStandardOutput, bytes, count);
    } else if (handle == kOutputFileHandle) {
        CircleHostWrite(kHostOutputFile, bytes, count);
    } else {
        return kCodeInvalidHandle;
    }
    *done = count;
    return 0;
}

RequestCode Close(Handle handle) {
    if (handle != kInputFileHandle && handle != kOutputFileHandle) return kCodeInvalidHandle;
    return 0;
}

// The message goes to standard output too, marked apart, so the page can show it apart.
void WriteDirect(std::uint8_t byte) { CircleHostWrite(kHostMessage, &byte, 1); }

// No break request, no divide fault (an integer division by zero traps in WebAssembly
// and ends the instance), no file-size signal: nothing to take over or put back.
void TakeOverEvents(const EventHandlers&) {}
void RestoreEvents() {}

const char* EnvironmentEntry(std::size_t index) { return kEnvironment[index]; }

// Ends the instance: the host learns the status and the run's call returns no more.
void Exit(std::uint8_t status) { ::_exit(status); }

}  // namespace

void TakeBreaksFromTheStart(void (*)()) {}

const PlatformServices kSystemPlatform{OpenRead, Create,      IsCharacterDevice, Read,          Write,
                                       Close,    WriteDirect, TakeOverEvents,    RestoreEvents, EnvironmentEntry,
                                       Exit};
const PlatformServices* platform = &kSystemPlatform;

}  // namespace circle
