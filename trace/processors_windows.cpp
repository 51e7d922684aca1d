/*
 * Clamps the system's processor count to between 1 and MAXIMUM_WAIT_OBJECTS.
 */
#include <windows.h>

#include "trace/processors.h"

namespace circle {

int AvailableProcessors() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const int count = static_cast<int>(info.dwNumberOfProcessors);
    if (count < 1) return 1;
    // WaitForMultipleObjects fails when given more handles than this.
    return count < MAXIMUM_WAIT_OBJECTS ? count : MAXIMUM_WAIT_OBJECTS;
}

}  // namespace circle
