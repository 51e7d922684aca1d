#include "trace/trace_line.h"

#include <algorithm>
#include <cstring>

#include "runtime/text_file/text_file.h"

namespace circle {

void TraceLine::Put(const void* text, std::uint16_t count) {
    const auto take = std::min<std::uint16_t>(count, static_cast<std::uint16_t>(kTraceLineSize - length));
    std::memcpy(bytes + length, text, take);
    length = static_cast<std::uint16_t>(length + take);
}

void TraceLine::Put(const char* text) { Put(text, static_cast<std::uint16_t>(std::strlen(text))); }

namespace {

RequestCode WriteAll(const std::uint8_t* bytes, std::uint16_t count, Handle handle) {
    std::uint16_t done = 0;
    if (const RequestCode code = platform->write(handle, bytes, count, &done); code != 0) return code;
    return done < count ? kCodeShortWrite : 0;
}

}  // namespace

RequestCode WriteLine(const TraceLine& line, Handle handle) { return WriteAll(line.bytes, line.length, handle); }

RequestCode WriteText(const char* text, Handle handle) {
    return WriteAll(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint16_t>(std::strlen(text)), handle);
}

}  // namespace circle
