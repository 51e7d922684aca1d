// Arithmetic faults: the pending exceptions that end a run, and their codes.
#pragma once

#include <cstdint>

#include "runtime/extended/extended.h"
#include "runtime/frame/place.h"
#include "runtime/frame/termination.h"
#include "runtime/run_codes/run_codes.h"

namespace circle {

// The code of the first fault that applies: invalid 207, zero divide 200, overflow 205;
// 0 when none of them is pending.
constexpr std::uint16_t FaultCode(std::uint8_t flags) {
    if (flags & kFlagInvalid) return kCodeInvalidOperation;
    if (flags & kFlagZeroDivide) return kCodeDivisionByZero;
    if (flags & kFlagOverflow) return kCodeOverflow;
    return 0;
}

// Ends the run at place when evaluating v raised a fault, before v is used.
template <class Unit>
void CheckFaults(typename Unit::Value v, Place place) {
    if (const std::uint16_t code = FaultCode(Unit::Flags(v)); code != 0) RunError(code, place);
}

}  // namespace circle
