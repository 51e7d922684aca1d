#include "trace/number_argument.h"

#include <cstring>

#include "runtime/number_text/integer_text.h"
#include "runtime/run_codes/run_codes.h"
#include "runtime/text_file/file_routines.h"
#include "runtime/text_file/text_file.h"
#include "solver/program.h"

namespace circle {
namespace {

// The text the record reads, and how much of it is still to come.
const char* sourceText = nullptr;
std::size_t sourceLeft = 0;
// The file the record reads instead, when it is named by a path.
const char* sourcePath = nullptr;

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

// The close routine of a file opened by its path: the record's name is empty, so the
// run-time's own close routine would take it for a standard handle and keep it open.
std::uint16_t ClosePathFile(TextFile& file) { return platform->close(file.handle); }

// The open routine for a path longer than a record's name may be: the platform opens it,
// and the run-time's own routine reads it.
std::uint16_t OpenPath(TextFile& file) {
    if (const RequestCode code = platform->openRead(sourcePath, &file.handle); code != 0) return code;
    file.transferRoutine = ReadBlock;
    file.flushRoutine = nullptr;
    file.closeRoutine = ClosePathFile;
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

NumberArgument ReadNumberFile(const char* path) {
    sourcePath = path;
    return ReadThrough(OpenPath);
}

}  // namespace circle
