// Appending bytes to an output record's buffer, writing it out each time it fills, and
// the end of a line.
#pragma once

#include <cstdint>

#include "runtime/text_file/text_file.h"

namespace circle {

// Appends bytes to the output; false when skipped at entry (a code pending, or the
// record not open for output).
bool PutBytes(TextFile& file, const std::uint8_t* bytes, std::uint16_t count);
bool PutSpaces(TextFile& file, std::uint16_t count);

// CR LF, then the flush routine of a character device.
void WriteLineEnd(TextFile& file);

}  // namespace circle
