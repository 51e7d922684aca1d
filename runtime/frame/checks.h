// The checks the program's statements run, each at a fixed place.
#pragma once

#include <cstdint>

#include "runtime/frame/place.h"

namespace circle {

// The stack a run has, what every routine keeps in reserve on it, and the frame a call
// puts on it before the routine's stack check: the return address and the saved frame
// pointer.
inline constexpr std::uint32_t kStackSize = 16384;
inline constexpr std::uint32_t kStackReserve = 512;
inline constexpr std::uint16_t kFrameBytes = 6;

// Least room a routine must leave after its locals and reserve.
extern std::uint16_t StackFloor;
// Bytes that the program's active routines hold on the model of its stack: each holds
// its frame and its locals from its passed StackCheck until it returns. The host's own
// stack never enters the model, so the check gives the same answer in every build.
extern std::uint16_t StackInUse;

// A routine's check on entry. Its frame is already on the stack, its locals are not:
// room is kStackSize less StackInUse and the routine's own frame. Passes when room
// exceeds localBytes + 512 and by at least StackFloor, and then charges the frame and
// the locals to StackInUse until ReleaseStack; otherwise run-time error 202 at place.
void StackCheck(std::uint16_t localBytes, Place place);
// A routine's return: gives back the frame and locals that its StackCheck charged. A
// run that ends inside a routine gives back nothing; StartUp empties the model.
void ReleaseStack(std::uint16_t localBytes);
// Passes when low <= value <= high; otherwise run-time error 201 at place.
void RangeCheck(std::int32_t value, std::int32_t low, std::int32_t high, Place place);
// Passes when no I/O code is pending; otherwise the run ends with that code at place.
void IoCheck(Place place);

}  // namespace circle
