#include "trace/run_output.h"

#include <cstdio>

namespace circle {
namespace {

// Windows takes "/" as well: the paths the commands build and print read the same on
// every system.
constexpr char kSeparator = '/';

}  // namespace

bool JoinPath(char* into, const char* directory, const char* name) {
    const int length = std::snprintf(into, kPathSize, "%s%c%s", directory, kSeparator, name);
    return length > 0 && length < kPathSize;
}

}  // namespace circle
