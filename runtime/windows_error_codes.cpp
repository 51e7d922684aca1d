/*
 * Turns Windows error numbers into the smaller set of codes that requests report, passing some
 * through, merging others and giving the rest one general code.
 */
#include "runtime/windows_error_codes.h"

namespace circle {

RequestCode CodeForSystemError(SystemError error) {
    switch (error) {
        case kErrorFileNotFound:
        case kErrorPathNotFound:
        case kErrorTooManyOpenFiles:
        case kErrorAccessDenied:
        case kErrorInvalidHandle:
            return static_cast<RequestCode>(error);
        case kErrorInvalidName:
        case kErrorBadPathname:
        case kErrorFilenameExcedRange:
        case kErrorDirectory:
            return kCodePathNotFound;
        case kErrorSharingViolation:
        case kErrorLockViolation:
            return kCodeAccessDenied;
        default:
            // Device error e arrives as 19 + e.
            if (error >= kErrorWriteProtect && error <= kErrorGenFailure)
                return static_cast<RequestCode>(kCodeDeviceErrorBase + (error - kErrorWriteProtect));
            return kCodeGeneralFailure;
    }
}

// CodeForSystemError gives both of these the general code, so a caller that must tell a full disk
// apart has to ask here with the original error number.
bool IsFullDiskError(SystemError error) { return error == kErrorHandleDiskFull || error == kErrorDiskFull; }

}  // namespace circle
