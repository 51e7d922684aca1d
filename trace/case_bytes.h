// A case's bytes read whole, for a run of another program: at most kLongestCase.
#pragma once

#include <cstdint>

namespace circle {

// Reads the file into bytes (room for kLongestCase); nullptr, or why it gives no case.
const char* ReadCaseBytes(const char* path, std::uint8_t* bytes, std::uint32_t* count);

}  // namespace circle
