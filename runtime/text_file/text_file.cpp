/*
 * Moves a text record between closed, input and output, emptying an output buffer before the
 * record changes. AssignName comes first: it sets the buffer and the open routine, which Open then
 * calls to fill the other slots. Opening an open record goes through CloseFile. Codes from the
 * slots end in the global IoStatus, where a result of 0 leaves an earlier code standing.
 */
#include "runtime/text_file/text_file.h"

#include <cstring>

#include "runtime/text_file/file_routines.h"

namespace circle {

std::uint16_t IoStatus = 0;
TextFile StdInput{};
TextFile StdOutput{};

namespace {

// A routine slot may still be empty when the run ends inside an open, before
// OpenHandle chose the routines: an empty slot has nothing to do.
std::uint16_t Run(FileRoutine routine, TextFile& file) { return routine == nullptr ? 0 : routine(file); }

void CopyName(TextFile& file, std::string_view name) {
    // The size is tested before the byte is read, since a view need not end in a zero byte. At
    // most 79 bytes are counted, which leaves index 79 for the zero.
    std::size_t length = 0;
    while (length < name.size() && length < kNameSize - 1 && name[length] != '\0') ++length;
    std::memcpy(file.name, name.data(), length);
    file.name[length] = '\0';
}

void Open(TextFile& file, std::uint16_t requestedMode) {
    if (file.mode == ModeInput || file.mode == ModeOutput) {
        CloseFile(file);
    } else if (file.mode != ModeClosed) {
        IoStatus = kCodeNotAssigned;
        return;
    }
    // Set before the call because OpenHandle reads the mode to choose between reading and
    // creating.
    file.mode = requestedMode;
    file.position = 0;
    file.limit = 0;
    if (const std::uint16_t code = file.openRoutine(file); code != 0) {
        IoStatus = code;
        file.mode = ModeClosed;
    }
}

}  // namespace

void AssignName(TextFile& file, std::string_view name) {
    if (file.mode == ModeOutput) {
        if (const std::uint16_t code = Run(file.transferRoutine, file); code != 0) IoStatus = code;
    }
    file.handle = 0;
    file.mode = ModeClosed;
    file.capacity = kBufferSize;
    file.reserved = 0;
    file.position = 0;
    file.limit = 0;
    file.buffer = file.ownBuffer;
    file.openRoutine = OpenHandle;
    file.transferRoutine = nullptr;
    file.flushRoutine = nullptr;
    file.closeRoutine = nullptr;
    std::memset(file.userData, 0, sizeof file.userData);
    CopyName(file, name);
}

void OpenInput(TextFile& file) { Open(file, ModeInput); }

void OpenOutput(TextFile& file) { Open(file, ModeOutput); }

void CloseFile(TextFile& file) {
    if (file.mode == ModeOutput) {
        if (const std::uint16_t code = Run(file.transferRoutine, file); code != 0) IoStatus = code;
    } else if (file.mode != ModeInput) {
        IoStatus = kCodeNotOpen;
        return;
    }
    // Runs even when the last write failed, so the handle is still given back; a code from the
    // close replaces the one from the write.
    if (const std::uint16_t code = Run(file.closeRoutine, file); code != 0) IoStatus = code;
    file.mode = ModeClosed;
}

void FinishStatement(TextFile& file) {
    if (file.flushRoutine == nullptr || IoStatus != 0) return;
    if (const std::uint16_t code = file.flushRoutine(file); code != 0) IoStatus = code;
}

}  // namespace circle
