/*
 * Reads a file block by block through one shared buffer, copying what fits in the caller's room
 * and counting the rest.
 */
#include "trace/file_start.h"

#include "trace/host_files.h"
#include "trace/verdict.h"

namespace circle {
namespace {

constexpr std::size_t kReadBlock = 65536;
std::uint8_t block[kReadBlock];

}  // namespace

bool ReadFileStart(const char* path, std::uint8_t* kept, std::uint32_t room, std::uint32_t* length) {
    HostFile file = kNoHostFile;
    *length = 0;
    if (!OpenForReading(path, &file)) return false;
    for (;;) {
        const long got = ReadSome(file, block, sizeof block);
        if (got <= 0) break;
        // With room for 100000 bytes the first block of 65536 is copied whole and the second gives
        // 34464; later blocks are just counted.
        for (long i = 0; i < got && *length + static_cast<std::uint32_t>(i) < room; ++i)
            kept[*length + static_cast<std::uint32_t>(i)] = block[i];
        *length += static_cast<std::uint32_t>(got);
        if (*length > kOutputCap) break;
    }
    CloseHostFile(file);
    return true;
}

}  // namespace circle
