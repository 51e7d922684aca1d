// The end of every run: the final closes, the handlers put back, the message, the exit.
#include "runtime/frame/termination.h"

#include <cstdlib>

#include "runtime/frame/break_request.h"
#include "runtime/platform/platform.h"
#include "runtime/run_codes/run_codes.h"
#include "runtime/text_file/text_file.h"

namespace circle {

std::uint16_t ExitStatus = 0;
Place ErrorPlace = kNoPlace;

namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint16_t kStatusMask = 0xFF;
constexpr int kPlaceDigits = 4;

// Set while the final closes run, and when a break noticed during them asks for
// another round.
bool closing = false;
bool closeAgain = false;

// The closes write out what an output record still holds; the codes they leave in
// IoStatus change nothing any more. A break noticed inside them lets the request under
// way finish and then starts them again, so that any number of breaks leaves the stack
// as it was. The run's outcome is complete when a round ends with no break recorded: a
// break that came after the last request (records already closed make none) still
// ends the run with 255; one that comes after this last look leaves the run's status.
void FinalCloses() {
    closing = true;
    do {
        closeAgain = false;
        CloseFile(StdInput);
        CloseFile(StdOutput);
        CheckBreakRequest();
    } while (closeAgain);
    closing = false;
}

[[noreturn]] void FinalActions() {
    FinalCloses();
    platform->restoreEvents();
    if (ErrorPlace != kNoPlace) {
        const MessageText message = FormatMessage(ExitStatus, ErrorPlace);
        for (std::uint16_t i = 0; i < message.length; ++i) platform->writeDirect(message.bytes[i]);
    }
    platform->exit(static_cast<std::uint8_t>(ExitStatus & kStatusMask));
    std::_Exit(ExitStatus & kStatusMask);  // exit never returns; this only tells the compiler
}

}  // namespace

MessageText FormatMessage(std::uint16_t status, Place place) {
    const unsigned code = status & kStatusMask;
    MessageText text{};
    text.Put("Runtime error ");
    text.Put(static_cast<std::uint8_t>('0' + code / 100));
    text.Put(static_cast<std::uint8_t>('0' + code / 10 % 10));
    text.Put(static_cast<std::uint8_t>('0' + code % 10));
    text.Put(" at ");
    text.PutHex(place.segment, kPlaceDigits);
    text.Put(':');
    text.PutHex(place.offset, kPlaceDigits);
    text.Put('.');
    text.Put(kCarriageReturn);
    text.Put(kLineFeed);
    return text;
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

void TerminateOnBreak() {
    if (!closing) Terminate(kBreakStatus);
    // Terminate(255) afresh: its first steps now, its closes once the round under way is done.
    ExitStatus = kBreakStatus;
    ErrorPlace = kNoPlace;
    closeAgain = true;
}

}  // namespace circle
