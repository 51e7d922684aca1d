// How the operating system's reasons for refusing a request map onto request codes.
#pragma once

#include "runtime/platform/platform.h"

namespace circle {

enum class Request : unsigned char { Read, Write, Other };

// ENOENT 2; ENOTDIR, ENAMETOOLONG, ELOOP 3; EMFILE, ENFILE 4; EACCES, EPERM, EISDIR,
// ETXTBSY 5; EBADF 6; EROFS 150; ENXIO, ENODEV, ENOMEDIUM 152; EMEDIUMTYPE 157; EIO 160
// on a write and 161 on a read; ENOSPC (reaching here only on a character device) 160;
// every other errno, and EIO on other requests, 162.
RequestCode CodeForErrno(int error, Request request);

// A full disk or a file-size limit: a write to a disk file then reports a short count.
bool IsFullDisk(int error);

}  // namespace circle
