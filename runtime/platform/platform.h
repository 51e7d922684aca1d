// The platform services that the run-time stands on: file handles, the direct console
// byte, the events taken over for the run, the environment and the end of the process.
// The run-time reaches them only through the table `platform` points to, so that tests
// can put a fault-injecting table in place of the operating system's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/run_codes/run_codes.h"

namespace circle {

using Handle = std::uint16_t;
// 0 means success; otherwise the code of the refused request.
using RequestCode = std::uint16_t;

// The process's standard input, output and error, as in DOS.
inline constexpr Handle kStandardInput = 0;
inline constexpr Handle kStandardOutput = 1;
inline constexpr Handle kStandardError = 2;

// What the run does on the events the platform takes over for it: the platform calls
// them and knows nothing of the run's frame above it.
struct EventHandlers {
    // From the signal handler of a break request: async-signal-safe, only records it.
    void (*recordBreak)();
    // Before every request: acts on a recorded break (the run may end there).
    void (*checkBreak)();
    // An integer division fault at segment:offset of the program image; ends the run.
    void (*divideFault)(std::uint16_t segment, std::uint16_t offset);
};

struct PlatformServices {
    // Opens an existing file for reading.
    RequestCode (*openRead)(const char* name, Handle* handle);
    // Creates a file, or truncates an existing one, for writing.
    RequestCode (*create)(const char* name, Handle* handle);
    // Whether the handle is a character device (terminal, null device, serial line).
    RequestCode (*isCharacterDevice)(Handle handle, bool* answer);
    // Reads up to count bytes; *done is 0 at end of file.
    RequestCode (*read)(Handle handle, std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done);
    // Writes count bytes; *done may come back short (a full disk). *done is kept at the
    // count written so far after every part that went out, so that a run ended by a break
    // inside the request leaves it saying how far the write got.
    RequestCode (*write)(Handle handle, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done);
    RequestCode (*close)(Handle handle);
    // One byte straight to the process's standard output, for the error message.
    void (*writeDirect)(std::uint8_t byte);
    // Takes over the break request, the divide fault and the file-size signal, which then
    // go to the handlers.
    void (*takeOverEvents)(const EventHandlers& handlers);
    // Puts back what takeOverEvents replaced.
    void (*restoreEvents)();
    // The environment string at index, in the system's order; a null pointer past the last.
    const char* (*environmentEntry)(std::size_t index);
    // Ends the process with the given status; never returns.
    void (*exit)(std::uint8_t status);
};

// The services in force; the operating system's unless a test has put others in place.
extern const PlatformServices* platform;

// The operating system's services (one implementation per system, chosen by the build).
extern const PlatformServices kSystemPlatform;

// The run's start, called once by a hook in the program's own main object ahead of every
// constructor: from here to the end of the process a break request is handed to record,
// never to the system's default action (unless the run was started with breaks ignored).
// Part of the system's services alone: a test that puts others in place never starts a run.
void TakeBreaksFromTheStart(void (*record)());

}  // namespace circle
