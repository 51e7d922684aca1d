// The routines a TextFile's slots hold: open, transfer and close through the platform.
#pragma once

#include <cstdint>

#include "runtime/platform/platform.h"
#include "runtime/text_file/text_file.h"

namespace circle {

std::uint16_t OpenHandle(TextFile& file);
std::uint16_t ReadBlock(TextFile& file);
std::uint16_t WriteBlock(TextFile& file);
std::uint16_t WriteDevice(TextFile& file);
std::uint16_t CloseHandle(TextFile& file);

// Writes count bytes to a file in one request: 0, the platform's code when it refuses
// the write, or 101 when it takes fewer bytes (a full disk).
RequestCode WriteWhole(Handle handle, const std::uint8_t* bytes, std::uint16_t count);

}  // namespace circle
