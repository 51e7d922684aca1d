#include "trace/number_argument.h"

#include <cstring>

#include "runtime/number_text/integer_text.h"
#include "runtime/run_codes/run_codes.h"
#include "runtime/text_file/text_file.h"
#include "solver/program.h"

namespace circle {
namespace {

// The text the record reads, and how much of it is still to come.
const char* sourceText = nullptr;
std::size_t sourceLeft = 0;

// The transfer routine: the next buffer-full of the text.
std::uint16_t ReadText(TextFile& file) {
    const std::size_t count = sourceLeft < file.capacity ? sourceLeft : file.capacity;
    std::memcpy(file.buffer, sourceText, count);
    sourceText += count;
    sourceLeft -= count;
    file.position = 0;
    file.limit = static_cast<std::uint16_t>(count);
    return 0;
}

// The open routine: the text stands in for a file; nothing to release at the close.
std::uint16_t OpenText(TextFile& file) {
    file.transferRoutine = ReadText;
    file.flushRoutine = nullptr;
    file.closeRoutine = nullptr;
    return 0;
}

// Reads the first token through a record whose open routine is the given one. The reader
// leaves its verdict in IoStatus; the run's own code is kept aside.
NumberArgument ReadThrough(FileRoutine open) {
    TextFile file{};
    AssignName(file, "");
    file.openRoutine = open;
    const std::uint16_t pending = IoStatus;
    IoStatus = 0;
    OpenInput(file);
    const std::uint16_t opened = IoStatus;
    const std::int32_t value = ReadInteger(file);
    const std::uint16_t code = IoStatus;
    CloseFile(file);
    IoStatus = pending;
    if (opened != 0 || (code != 0 && code != kCodeInvalidNumber)) return {NumberVerdict::Unreadable, code};
    if (code == kCodeInvalidNumber) return {NumberVerdict::NotAnInteger, 0};
    if (value < kLowestN || value > kHighestN) return {NumberVerdict::OutOfRange, value};
    return {NumberVerdict::Accepted, value};
}

}  // namespace

NumberArgument ReadNumberArgument(const char* text) {
    sourceText = text;
    sourceLeft = std::strlen(text);
    return ReadThrough(OpenText);
}

}  // namespace circle
