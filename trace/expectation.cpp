/*
 * Opens a case's file, runs circle on it in memory and turns the way the run ended into nullptr or
 * a constant text that stays valid after the return.
 */
#include "trace/expectation.h"

#include "trace/host_files.h"
#include "trace/memory_run.h"

namespace circle {

const char* Expect(const char* path, Expectation& e) {
    HostFile input = kNoHostFile;
    if (!OpenForReading(path, &input)) return "cannot be read";
    const MemoryRunEnd end = RunInMemory(input, e.output, &e.numberRead, &e.n);
    // Closed before the result is looked at, so that each way out below leaves no file open.
    CloseHostFile(input);
    switch (end) {
        case MemoryRunEnd::Ended:
            return nullptr;
        case MemoryRunEnd::InputTooLong:
            return "its number does not end within 16 MiB";
        case MemoryRunEnd::InputUnreadable:
            return "cannot be read";
        case MemoryRunEnd::Stopped:
            return "stopped";
        case MemoryRunEnd::OutputTooLong:
            break;
    }
    return "the run of circle wrote more than it can";
}

}  // namespace circle
