// The routines a TextFile's slots hold: open, transfer and close through the platform.
#include "runtime/text_file/file_routines.h"

namespace circle {

RequestCode WriteWhole(Handle handle, const std::uint8_t* bytes, std::uint16_t count) {
    std::uint16_t done = 0;
    if (const RequestCode code = platform->write(handle, bytes, count, &done); code != 0) return code;
    return done < count ? kCodeShortWrite : 0;
}

std::uint16_t OpenHandle(TextFile& file) {
    const bool reading = file.mode == ModeInput;
    file.handle = reading ? kStandardInput : kStandardOutput;
    if (file.name[0] != '\0') {
        Handle handle = 0;
        const RequestCode code =
            reading ? platform->openRead(file.name, &handle) : platform->create(file.name, &handle);
        if (code != 0) return code;
        file.handle = handle;
    }
    if (reading) {
        file.transferRoutine = ReadBlock;
        file.flushRoutine = nullptr;
    } else {
        bool characterDevice = false;
        if (const RequestCode code = platform->isCharacterDevice(file.handle, &characterDevice); code != 0) return code;
        file.transferRoutine = characterDevice ? WriteDevice : WriteBlock;
        file.flushRoutine = characterDevice ? WriteDevice : nullptr;
    }
    file.closeRoutine = CloseHandle;
    return 0;
}

std::uint16_t ReadBlock(TextFile& file) {
    std::uint16_t done = 0;
    const RequestCode code = platform->read(file.handle, file.buffer, file.capacity, &done);
    file.position = 0;
    file.limit = code == 0 ? done : 0;
    return code;
}

std::uint16_t WriteBlock(TextFile& file) {
    const std::uint16_t count = file.position;
    file.position = 0;
    return WriteWhole(file.handle, file.buffer, count);
}

// A device takes what it takes: a short count is no error.
std::uint16_t WriteDevice(TextFile& file) {
    const std::uint16_t count = file.position;
    file.position = 0;
    std::uint16_t done = 0;
    return platform->write(file.handle, file.buffer, count, &done);
}

// The standard handles, reached through the empty name, are never closed; a handle
// that a named open returned always is, whatever its number.
std::uint16_t CloseHandle(TextFile& file) {
    if (file.name[0] == '\0') return 0;
    return platform->close(file.handle);
}

}  // namespace circle
