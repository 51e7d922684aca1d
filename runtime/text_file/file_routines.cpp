// The routines a TextFile's slots hold: open, transfer and close through the platform.
#include "runtime/text_file/file_routines.h"

#include <cstring>

namespace circle {
namespace {

// A disk file that took fewer bytes than were written has run out of room.
RequestCode ShortWriteCode(std::uint16_t done, std::uint16_t count) { return done < count ? kCodeShortWrite : 0; }

// Drops the bytes that a write ended by a break request had already delivered; `limit`,
// unused by an output record otherwise, counts them.
void DropDelivered(TextFile& file) {
    if (file.limit == 0) return;
    std::memmove(file.buffer, file.buffer + file.limit, file.position - file.limit);
    file.position = static_cast<std::uint16_t>(file.position - file.limit);
    file.limit = 0;
}

// The buffer is given up only once the request has returned. A break request that ends
// the run inside it leaves the record holding the bytes not yet delivered, and `limit`
// how many went out before it, so that the final close writes every byte once.
std::uint16_t WriteOut(TextFile& file, bool shortIsError) {
    DropDelivered(file);
    const std::uint16_t count = file.position;
    const RequestCode code = platform->write(file.handle, file.buffer, count, &file.limit);
    const std::uint16_t done = file.limit;
    file.position = 0;
    file.limit = 0;
    if (code != 0) return code;
    return shortIsError ? ShortWriteCode(done, count) : 0;
}

}  // namespace

RequestCode WriteWhole(Handle handle, const std::uint8_t* bytes, std::uint16_t count) {
    std::uint16_t done = 0;
    if (const RequestCode code = platform->write(handle, bytes, count, &done); code != 0) return code;
    return ShortWriteCode(done, count);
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

std::uint16_t WriteBlock(TextFile& file) { return WriteOut(file, true); }

// A device takes what it takes: a short count is no error.
std::uint16_t WriteDevice(TextFile& file) { return WriteOut(file, false); }

// The standard handles, reached through the empty name, are never closed; a handle
// that a named open returned always is, whatever its number.
std::uint16_t CloseHandle(TextFile& file) {
    if (file.name[0] == '\0') return 0;
    return platform->close(file.handle);
}

}  // namespace circle
