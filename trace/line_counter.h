// A text-file record that takes the program's trace lines, counts them and writes nothing.
#pragma once

#include <cstdint>

#include "runtime/text_file/text_file.h"

namespace circle {

// Re-aims the record at the counter: every line end written to it from now on is
// counted, and its bytes go nowhere.
void BindToLineCounter(TextFile& file);

// The line ends the counter has taken since it was bound.
std::uint32_t CountedLines();

}  // namespace circle
