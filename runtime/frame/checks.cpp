// The checks the program's statements run, each at a fixed place.
#include "runtime/frame/checks.h"

#include <cstdint>

#include "runtime/frame/run_codes.h"
#include "runtime/frame/stack_top.h"
#include "runtime/frame/termination.h"
#include "runtime/text_file/text_file.h"

namespace circle {

std::uint16_t StackFloor = 0;

namespace {

const char* stackTop = nullptr;

}  // namespace

void RecordStackTop(const void* frame) { stackTop = static_cast<const char*>(frame); }

unsigned long StackUsedAt(const void* frame) {
    const char* here = static_cast<const char*>(frame);
    return (stackTop == nullptr || here >= stackTop) ? 0UL : static_cast<unsigned long>(stackTop - here);
}

void StackCheck(std::uint16_t localBytes, Place place) {
    const std::uint32_t reserve = std::uint32_t{localBytes} + kStackReserve;
    if (reserve > UINT16_MAX) RunError(kCodeStackOverflow, place);
    const unsigned long used = StackUsedAt(__builtin_frame_address(0));
    const long room = static_cast<long>(kStackSize) - static_cast<long>(used);
    if (room <= static_cast<long>(reserve) || room - static_cast<long>(reserve) < StackFloor)
        RunError(kCodeStackOverflow, place);
}

void RangeCheck(std::int32_t value, std::int32_t low, std::int32_t high, Place place) {
    if (value < low || value > high) RunError(kCodeRangeCheck, place);
}

void IoCheck(Place place) {
    if (IoStatus != 0) RunError(IoStatus, place);
}

}  // namespace circle
