// The text-file record, the two standard files, and binding, opening, closing and ending
// a statement. Failures are never returned: they are left in IoStatus, and while a code
// is pending the reading and writing operations do nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/platform/platform.h"
#include "runtime/run_codes/run_codes.h"

namespace circle {

struct TextFile;
// A routine slot: takes the record, returns 0 or the code for IoStatus.
using FileRoutine = std::uint16_t (*)(TextFile& file);

inline constexpr std::uint16_t ModeClosed = 0xD7B0;
inline constexpr std::uint16_t ModeInput = 0xD7B1;
inline constexpr std::uint16_t ModeOutput = 0xD7B2;

inline constexpr std::uint16_t kBufferSize = 128;
inline constexpr std::uint16_t kNameSize = 80;  // 79 characters and a zero byte
inline constexpr std::uint16_t kUserDataSize = 16;

struct TextFile {
    Handle handle;
    std::uint16_t mode;
    std::uint16_t capacity;
    std::uint16_t reserved;
    std::uint16_t position;
    std::uint16_t limit;
    std::uint8_t* buffer;
    FileRoutine openRoutine;
    FileRoutine transferRoutine;
    FileRoutine flushRoutine;
    FileRoutine closeRoutine;
    std::uint8_t userData[kUserDataSize];
    char name[kNameSize];
    std::uint8_t ownBuffer[kBufferSize];
};

// The pending I/O code; 0 when none. Never cleared by the text-file layer.
extern std::uint16_t IoStatus;

extern TextFile StdInput;
extern TextFile StdOutput;

// Binds the record to a name (at most 79 bytes, up to a zero byte); the empty name
// stands for the standard handles. A record open for output first writes out what its
// buffer holds, so that nothing handed to it is lost; its handle stays open.
void AssignName(TextFile& file, std::string_view name);
void OpenInput(TextFile& file);
void OpenOutput(TextFile& file);
void CloseFile(TextFile& file);
// Ends a statement: runs the flush routine of a character device.
void FinishStatement(TextFile& file);

}  // namespace circle
