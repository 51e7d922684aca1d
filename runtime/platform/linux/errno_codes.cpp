/*
 * Turns an errno value into a request code, with the kind of request deciding only for ENOSPC and
 * EIO. The Linux write loop asks the full-disk test first and calls the mapping only for errors it
 * does not report as a short count.
 */
#include "runtime/platform/linux/errno_codes.h"

#include <cerrno>

namespace circle {

RequestCode CodeForErrno(int error, Request request) {
    switch (error) {
        case ENOENT:
            return kCodeFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kCodePathNotFound;
        case EMFILE:
        case ENFILE:
            return kCodeTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
            return kCodeAccessDenied;
        case EBADF:
            return kCodeInvalidHandle;
        case EROFS:
            return kCodeWriteProtected;
        case ENXIO:
        case ENODEV:
#ifdef ENOMEDIUM
        case ENOMEDIUM:
#endif
            return kCodeDriveNotReady;
#ifdef EMEDIUMTYPE
        case EMEDIUMTYPE:
            return kCodeMediaTypeUnknown;
#endif
        case ENOSPC:
            // A disk file's ENOSPC ends as a short count, so a write gets here only for a
            // character device.
            return request == Request::Write ? kCodeWriteFault : kCodeGeneralFailure;
        case EIO:
            if (request == Request::Write) return kCodeWriteFault;
            if (request == Request::Read) return kCodeReadFault;
            return kCodeGeneralFailure;
        default:
            return kCodeGeneralFailure;
    }
}

bool IsFullDisk(int error) {
    // EFBIG can appear because the run ignores SIGXFSZ, which would otherwise kill it.
    return error == ENOSPC || error == EFBIG
#ifdef EDQUOT
           || error == EDQUOT
#endif
        ;
}

}  // namespace circle
