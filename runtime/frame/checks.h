// The checks the program's statements run, each at a fixed place.
#pragma once

#include <cstdint>

#include "runtime/frame/place.h"

namespace circle {

// The stack a run has, and what every routine keeps in reserve on it.
inline constexpr std::uint32_t kStackSize = 16384;
inline constexpr std::uint32_t kStackReserve = 512;

// Least room a routine must leave after its locals and reserve.
extern std::uint16_t StackFloor;

// Passes when the stack has more than localBytes + 512 bytes of room left, and at least
// StackFloor beyond that; otherwise run-time error 202 at place.
void StackCheck(std::uint16_t localBytes, Place place);
// Passes when low <= value <= high; otherwise run-time error 201 at place.
void RangeCheck(std::int32_t value, std::int32_t low, std::int32_t high, Place place);
// Passes when no I/O code is pending; otherwise the run ends with that code at place.
void IoCheck(Place place);

}  // namespace circle
