// The platform services that the run-time stands on: file handles, the direct console
// byte, the events taken over for the run, the environment and the end of the process.
// The run-time reaches them only through the table `platform` points to, so that tests
// can put a fault-injecting table in place of the operating system's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace circle {

using Handle = std::uint16_t;
// 0 means success; otherwise the code of the refused request.
using RequestCode = std::uint16_t;

inline constexpr Handle kStandardInput = 0;
inline constexpr Handle kStandardOutput = 1;

// Codes of refused requests.
inline constexpr RequestCode kCodeFileNotFound = 2;
inline constexpr RequestCode kCodePathNotFound = 3;
inline constexpr RequestCode kCodeTooManyOpenFiles = 4;
inline constexpr RequestCode kCodeAccessDenied = 5;
inline constexpr RequestCode kCodeInvalidHandle = 6;
// A device error e is refused with code kCodeDeviceErrorBase + e.
inline constexpr RequestCode kCodeDeviceErrorBase = 150;
inline constexpr RequestCode kCodeWriteProtected = kCodeDeviceErrorBase + 0;
inline constexpr RequestCode kCodeDriveNotReady = kCodeDeviceErrorBase + 2;
inline constexpr RequestCode kCodeMediaTypeUnknown = kCodeDeviceErrorBase + 7;
inline constexpr RequestCode kCodeWriteFault = kCodeDeviceErrorBase + 10;
inline constexpr RequestCode kCodeReadFault = kCodeDeviceErrorBase + 11;
inline constexpr RequestCode kCodeGeneralFailure = kCodeDeviceErrorBase + 12;

struct PlatformServices {
    // Opens an existing file for reading.
    RequestCode (*openRead)(const char* name, Handle* handle);
    // Creates a file, or truncates an existing one, for writing.
    RequestCode (*create)(const char* name, Handle* handle);
    // Whether the handle is a character device (terminal, null device, serial line).
    RequestCode (*isCharacterDevice)(Handle handle, bool* answer);
    // Reads up to count bytes; *done is 0 at end of file.
    RequestCode (*read)(Handle handle, std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done);
    // Writes count bytes; *done may come back short (a full disk).
    RequestCode (*write)(Handle handle, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done);
    RequestCode (*close)(Handle handle);
    // One byte straight to the process's standard output, for the error message.
    void (*writeDirect)(std::uint8_t byte);
    // Takes over the break request, the divide fault and the file-size signal.
    void (*takeOverEvents)();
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

}  // namespace circle
