#include "trace/line_counter.h"

#include "runtime/text_file/file_routines.h"

namespace circle {
namespace {

constexpr std::uint8_t kLineFeed = 0x0A;

std::uint32_t countedLines = 0;

// The transfer and flush routine: counts the line ends in the buffer and empties it.
std::uint16_t CountLines(TextFile& file) {
    for (std::uint16_t i = 0; i < file.position; ++i)
        if (file.buffer[i] == kLineFeed) ++countedLines;
    file.position = 0;
    return 0;
}

// The open routine: no handle to open; the record is bound to the empty name, so its
// close routine releases nothing.
std::uint16_t OpenCounter(TextFile& file) {
    file.transferRoutine = CountLines;
    file.flushRoutine = CountLines;
    file.closeRoutine = CloseHandle;
    return 0;
}

}  // namespace

void BindToLineCounter(TextFile& file) {
    AssignName(file, "");
    file.openRoutine = OpenCounter;
    countedLines = 0;
    OpenOutput(file);
}

std::uint32_t CountedLines() { return countedLines; }

}  // namespace circle
