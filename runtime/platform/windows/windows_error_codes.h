// How Windows' reasons for refusing a request (its GetLastError values) map onto
// request codes. Plain numbers, so that the table is testable on any host.
#pragma once

#include <cstdint>

#include "runtime/platform/platform.h"

namespace circle {

using SystemError = std::uint32_t;

inline constexpr SystemError kErrorFileNotFound = 2;
inline constexpr SystemError kErrorPathNotFound = 3;
inline constexpr SystemError kErrorTooManyOpenFiles = 4;
inline constexpr SystemError kErrorAccessDenied = 5;
inline constexpr SystemError kErrorInvalidHandle = 6;
inline constexpr SystemError kErrorWriteProtect = 19;
inline constexpr SystemError kErrorGenFailure = 31;
inline constexpr SystemError kErrorSharingViolation = 32;
inline constexpr SystemError kErrorLockViolation = 33;
inline constexpr SystemError kErrorHandleDiskFull = 39;
inline constexpr SystemError kErrorDiskFull = 112;
inline constexpr SystemError kErrorInvalidName = 123;
inline constexpr SystemError kErrorBadPathname = 161;
inline constexpr SystemError kErrorFilenameExcedRange = 206;
inline constexpr SystemError kErrorDirectory = 267;

// 2 to 6 keep their number (the DOS codes are where these values come from); an invalid
// name, a bad path name, a name too long and a directory name error are 3; a sharing or
// lock violation is 5; the device errors 19 (write-protected) to 31 (general failure)
// are 150 to 162; every other value is 162.
RequestCode CodeForSystemError(SystemError error);

// A full disk: a write to a disk file then reports the count written so far.
bool IsFullDiskError(SystemError error);

// The code of a refused write: a full disk reaches here only on a character device,
// where it is the write fault 160, as a full device is on Linux; every other value as
// CodeForSystemError gives it.
RequestCode CodeForWriteError(SystemError error);

}  // namespace circle
