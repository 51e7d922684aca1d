/*
 * Gathers output in a record's buffer and hands it to the transfer routine whenever it is full.
 * PutBytes and PutSpaces test the pending code and the mode once, at entry, and share one copying
 * loop. WriteLineEnd then runs the flush routine if the record has one, so a line reaches a device
 * at once and otherwise stays buffered.
 */
#include "runtime/text_file/text_output.h"

#include <algorithm>
#include <cstring>

namespace circle {
namespace {

constexpr std::uint8_t kLineEnd[] = {0x0D, 0x0A};

bool MayWrite(TextFile& file) {
    if (IoStatus != 0) return false;
    if (file.mode != ModeOutput) {
        IoStatus = kCodeNotOpenForOutput;
        return false;
    }
    return true;
}

// Copies count bytes, from source or blanks when source is null. A failed transfer does
// not stop the loop: the rest of the bytes still go through the buffer.
void Append(TextFile& file, const std::uint8_t* source, std::uint16_t count) {
    while (count > 0) {
        // The transfer routine sets position back to 0, failed or not, so there is room for at
        // least one byte on each turn. At position 120 with 20 bytes to go, 8 are taken, then 12.
        const std::uint16_t take = std::min<std::uint16_t>(count, file.capacity - file.position);
        if (source != nullptr) {
            std::memcpy(file.buffer + file.position, source, take);
            source += take;
        } else {
            std::memset(file.buffer + file.position, ' ', take);
        }
        file.position = static_cast<std::uint16_t>(file.position + take);
        count = static_cast<std::uint16_t>(count - take);
        if (file.position == file.capacity) {
            if (const std::uint16_t code = file.transferRoutine(file); code != 0) IoStatus = code;
        }
    }
}

}  // namespace

bool PutBytes(TextFile& file, const std::uint8_t* bytes, std::uint16_t count) {
    if (!MayWrite(file)) return false;
    Append(file, bytes, count);
    return true;
}

bool PutSpaces(TextFile& file, std::uint16_t count) {
    if (!MayWrite(file)) return false;
    Append(file, nullptr, count);
    return true;
}

void WriteLineEnd(TextFile& file) {
    if (!PutBytes(file, kLineEnd, sizeof kLineEnd)) return;
    if (file.flushRoutine == nullptr) return;
    if (const std::uint16_t code = file.flushRoutine(file); code != 0) IoStatus = code;
}

}  // namespace circle
