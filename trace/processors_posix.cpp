/*
 * Counts the processors the scheduler lets this process use, else those online, else 1.
 */
#include <sched.h>
#include <unistd.h>

#include "trace/processors.h"

namespace circle {

int AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    // Reached, for example, when the kernel's mask is larger than cpu_set_t.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace circle
