// The frame of a run: start-up, the checks after statements, and the only two ways a
// run ends, Terminate and RunError.
#pragma once

#include <cstdint>

#include "runtime/frame/place.h"

namespace circle {

// Run-time error codes raised by the frame itself.
inline constexpr std::uint16_t kCodeDivideFault = 200;
inline constexpr std::uint16_t kCodeRangeCheck = 201;
inline constexpr std::uint16_t kCodeStackOverflow = 202;
inline constexpr std::uint16_t kBreakStatus = 255;

// The stack a run has, and what every routine keeps in reserve on it.
inline constexpr std::uint32_t kStackSize = 16384;
inline constexpr std::uint32_t kStackReserve = 512;

extern std::uint16_t ExitStatus;
extern Place ErrorPlace;
// Least room a routine must leave after its locals and reserve.
extern std::uint16_t StackFloor;

// Zeroes the run's state, takes over the platform's events and opens StdInput and
// StdOutput on the process's standard input and output.
void StartUp();

// Passes when the stack has more than localBytes + 512 bytes of room left, and at least
// StackFloor beyond that; otherwise run-time error 202 at place.
void StackCheck(std::uint16_t localBytes, Place place);
// Passes when low <= value <= high; otherwise run-time error 201 at place.
void RangeCheck(std::int32_t value, std::int32_t low, std::int32_t high, Place place);
// Passes when no I/O code is pending; otherwise the run ends with that code at place.
void IoCheck(Place place);

[[noreturn]] void RunError(std::uint16_t code, Place place);
[[noreturn]] void Terminate(std::uint16_t status);

// The 33-byte message: "Runtime error CCC at SSSS:OOOO." CR LF.
inline constexpr std::uint16_t kMessageLength = 33;
void FormatMessage(std::uint16_t status, Place place, std::uint8_t (&text)[kMessageLength]);

}  // namespace circle
