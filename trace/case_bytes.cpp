/*
 * Fills the caller's buffer piece by piece until end of file, a stop or an error, and tells a file
 * that exactly fills the buffer from one that is larger.
 */
#include "trace/case_bytes.h"

#include "trace/host_files.h"
#include "trace/memory_run.h"

namespace circle {

const char* ReadCaseBytes(const char* path, std::uint8_t* bytes, std::uint32_t* count) {
    HostFile file = kNoHostFile;
    if (!OpenForReading(path, &file)) return "cannot be read";
    *count = 0;
    const char* failure = nullptr;
    for (;;) {
        std::uint8_t probe = 0;
        // Once the buffer is full, one byte is read into probe: end of file means the case just
        // fits, a byte means it is too large.
        const bool full = *count == kLongestCase;
        const long got = full ? ReadSome(file, &probe, 1) : ReadSome(file, bytes + *count, kLongestCase - *count);
        if (got == kReadStopped) failure = "stopped";
        if (got < 0 && failure == nullptr) failure = "cannot be read";
        if (got > 0 && full) failure = "larger than 16 MiB";
        if (got <= 0 || failure != nullptr) break;
        *count += static_cast<std::uint32_t>(got);
    }
    CloseHostFile(file);
    return failure;
}

}  // namespace circle
