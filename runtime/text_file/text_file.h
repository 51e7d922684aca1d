// The text-file record and the operations every file and console statement goes through.
// Failures are never returned: they are left in IoStatus, and while a code is pending the
// reading and writing operations do nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/platform/platform.h"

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

// I/O codes the text-file layer sets itself.
inline constexpr std::uint16_t kCodeShortWrite = 101;
inline constexpr std::uint16_t kCodeNotAssigned = 102;
inline constexpr std::uint16_t kCodeNotOpen = 103;
inline constexpr std::uint16_t kCodeNotOpenForInput = 104;
inline constexpr std::uint16_t kCodeNotOpenForOutput = 105;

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

// Appends bytes to the output; false when skipped at entry (a code pending, or the
// record not open for output).
bool PutBytes(TextFile& file, const std::uint8_t* bytes, std::uint16_t count);
bool PutSpaces(TextFile& file, std::uint16_t count);

// One token read by ReadToken: up to the maximum length of bytes above 0x20.
inline constexpr std::uint16_t kMaxTokenLength = 32;
struct Token {
    std::uint8_t bytes[kMaxTokenLength];
    std::uint16_t length;
};
// Skips bytes of 0x20 and below other than Ctrl-Z, then collects at most maxLength
// bytes above 0x20. The byte that ended the token stays unread.
Token ReadToken(TextFile& file, std::uint16_t maxLength);
// Whether the next unread byte is a token byte (above 0x20), refilling as needed.
bool NextIsTokenByte(TextFile& file);

// The routines the slots hold.
std::uint16_t OpenHandle(TextFile& file);
std::uint16_t ReadBlock(TextFile& file);
std::uint16_t WriteBlock(TextFile& file);
std::uint16_t WriteDevice(TextFile& file);
std::uint16_t CloseHandle(TextFile& file);

}  // namespace circle
