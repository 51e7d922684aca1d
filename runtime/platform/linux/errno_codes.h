// How the operating system's reasons for refusing a request map onto request codes.
#pragma once

#include "runtime/platform/platform.h"

namespace circle {

enum class Request : unsigned char { Read, Write, Other };

// The table is the README's row "error codes" (held to this by errno_codes_test.cpp).
RequestCode CodeForErrno(int error, Request request);

// A full disk or a file-size limit: a write to a disk file then reports a short count.
bool IsFullDisk(int error);

}  // namespace circle
