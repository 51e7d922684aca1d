// The end of every run: the final closes, the handlers put back, the message, the exit.
#include <cstdlib>

#include "runtime/frame/run_frame.h"
#include "runtime/platform/platform.h"
#include "runtime/text_file/text_file.h"

namespace circle {

std::uint16_t ExitStatus = 0;
Place ErrorPlace = kNoPlace;
std::uint16_t StackFloor = 0;

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint16_t kStatusMask = 0xFF;

std::uint8_t* PutText(std::uint8_t* out, const char* text) {
    while (*text != '\0') *out++ = static_cast<std::uint8_t>(*text++);
    return out;
}

std::uint8_t* PutHex(std::uint8_t* out, std::uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) *out++ = static_cast<std::uint8_t>(kHexDigits[(value >> shift) & 0xF]);
    return out;
}

[[noreturn]] void FinalActions() {
    // The closes write out what an output record still holds; the codes they leave in
    // IoStatus change nothing any more.
    CloseFile(StdInput);
    CloseFile(StdOutput);
    platform->restoreEvents();
    if (ErrorPlace != kNoPlace) {
        std::uint8_t message[kMessageLength];
        FormatMessage(ExitStatus, ErrorPlace, message);
        for (const std::uint8_t byte : message) platform->writeDirect(byte);
    }
    platform->exit(static_cast<std::uint8_t>(ExitStatus & kStatusMask));
    std::_Exit(ExitStatus & kStatusMask);  // exit never returns; this only tells the compiler
}

}  // namespace

void FormatMessage(std::uint16_t status, Place place, std::uint8_t (&text)[kMessageLength]) {
    const unsigned code = status & kStatusMask;
    std::uint8_t* out = PutText(text, "Runtime error ");
    *out++ = static_cast<std::uint8_t>('0' + code / 100);
    *out++ = static_cast<std::uint8_t>('0' + code / 10 % 10);
    *out++ = static_cast<std::uint8_t>('0' + code % 10);
    out = PutText(out, " at ");
    out = PutHex(out, place.segment);
    *out++ = ':';
    out = PutHex(out, place.offset);
    *out++ = '.';
    *out++ = kCarriageReturn;
    *out = kLineFeed;
}

void RunError(std::uint16_t code, Place place) {
    ExitStatus = code;
    ErrorPlace = place;
    FinalActions();
}

void Terminate(std::uint16_t status) {
    ExitStatus = status;
    ErrorPlace = kNoPlace;
    FinalActions();
}

}  // namespace circle
