// The only two ways a run ends, Terminate and RunError: the final closes, the events put
// back, the message of an error, and the exit with the run's status.
#pragma once

#include <cstdint>

#include "runtime/frame/place.h"
#include "runtime/text_file/fixed_text.h"

namespace circle {

extern std::uint16_t ExitStatus;
extern Place ErrorPlace;

[[noreturn]] void RunError(std::uint16_t code, Place place);
[[noreturn]] void Terminate(std::uint16_t status);

// A break request: Terminate(255). Noticed while the final closes run, it returns
// instead, and the closes go round again with status 255 once the request under way
// is done: never a nested Terminate.
void TerminateOnBreak();

// The 33-byte message: "Runtime error CCC at SSSS:OOOO." CR LF.
inline constexpr std::uint16_t kMessageLength = 33;
using MessageText = FixedText<kMessageLength>;
MessageText FormatMessage(std::uint16_t status, Place place);

}  // namespace circle
