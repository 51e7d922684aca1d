// One line of circle-trace's output, built in a fixed buffer and written in one request.
#pragma once

#include <cstdint>

#include "runtime/platform/platform.h"

namespace circle {

// Room for the longest pass line (about 300 bytes: a 208-byte exact decimal, a 56-byte
// real, two 12-digit byte fields, the number, the bound and the separators).
inline constexpr std::uint16_t kTraceLineSize = 512;

struct TraceLine {
    std::uint8_t bytes[kTraceLineSize];
    std::uint16_t length;

    void Put(const char* text);
    void Put(const void* text, std::uint16_t count);
    void Tab() { Put("\t"); }
    void End() { Put("\n"); }
};

// Writes the line to the handle in one request: 0, the platform's code when it refuses
// the write, or 101 when it takes fewer bytes (a full disk).
RequestCode WriteLine(const TraceLine& line, Handle handle);
// The same for a text of any length up to 65535 bytes.
RequestCode WriteText(const char* text, Handle handle);

}  // namespace circle
