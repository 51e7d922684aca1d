/*
 * Turns a system error value into a request code: listed values go through a switch, device errors
 * through a range check, and the rest become the general failure. Write errors are first checked
 * for a full disk, since the switch has no case for its two values.
 */
#include "runtime/platform/windows/windows_error_codes.h"

namespace circle {

RequestCode CodeForSystemError(SystemError error) {
    switch (error) {
        // 2 to 6: the DOS codes are where these values come from.
        case kErrorFileNotFound:
            return kCodeFileNotFound;
        case kErrorTooManyOpenFiles:
            return kCodeTooManyOpenFiles;
        case kErrorInvalidHandle:
            return kCodeInvalidHandle;
        case kErrorPathNotFound:
        case kErrorInvalidName:
        case kErrorBadPathname:
        case kErrorFilenameExcedRange:
        case kErrorDirectory:
            return kCodePathNotFound;
        case kErrorAccessDenied:
        case kErrorSharingViolation:
        case kErrorLockViolation:
            return kCodeAccessDenied;
        // For example, 21 gives 150 + (21 - 19) = 152.
        default:
            // Device error e arrives as 19 + e.
            if (error >= kErrorWriteProtect && error <= kErrorGenFailure)
                return static_cast<RequestCode>(kCodeDeviceErrorBase + (error - kErrorWriteProtect));
            return kCodeGeneralFailure;
    }
}

bool IsFullDiskError(SystemError error) { return error == kErrorHandleDiskFull || error == kErrorDiskFull; }

// So 112 gives 160 here but 162 from CodeForSystemError, while 5 gives 5 from both.
RequestCode CodeForWriteError(SystemError error) {
    return IsFullDiskError(error) ? kCodeWriteFault : CodeForSystemError(error);
}

}  // namespace circle
