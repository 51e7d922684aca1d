/*
 * Builds output lines by appending to a fixed buffer, then passes the finished bytes and their
 * count to WriteWhole.
 */
#include "trace/trace_line.h"

#include <algorithm>
#include <cstring>

#include "runtime/text_file/file_routines.h"

namespace circle {

void TraceLine::Put(const void* text, std::uint16_t count) {
    // Text that does not fit is cut without notice: at length 500, a count of 20 copies 12 bytes,
    // and later calls add nothing.
    const auto take = std::min<std::uint16_t>(count, static_cast<std::uint16_t>(kTraceLineSize - length));
    std::memcpy(bytes + length, text, take);
    length = static_cast<std::uint16_t>(length + take);
}

void TraceLine::Put(const char* text) { Put(text, static_cast<std::uint16_t>(std::strlen(text))); }

RequestCode WriteLine(const TraceLine& line, Handle handle) { return WriteWhole(handle, line.bytes, line.length); }

RequestCode WriteText(const char* text, Handle handle) {
    return WriteWhole(handle, reinterpret_cast<const std::uint8_t*>(text),
                      static_cast<std::uint16_t>(std::strlen(text)));
}

}  // namespace circle
