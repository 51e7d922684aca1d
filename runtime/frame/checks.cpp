// The checks the program's statements run, each at a fixed place.
#include "runtime/frame/checks.h"

#include <cstdint>

#include "runtime/frame/termination.h"
#include "runtime/run_codes/run_codes.h"
#include "runtime/text_file/text_file.h"

namespace circle {

std::uint16_t StackFloor = 0;
std::uint16_t StackInUse = 0;

void StackCheck(std::uint16_t localBytes, Place place) {
    // The sum is taken in 32 bits so that a reserve past 65535 is seen: 65024 + 512 gives 65536,
    // not 0.
    const std::uint32_t reserve = std::uint32_t{localBytes} + kStackReserve;
    if (reserve > UINT16_MAX) RunError(kCodeStackOverflow, place);
    const std::int32_t room = std::int32_t{kStackSize} - StackInUse - kFrameBytes;
    const std::int32_t left = room - static_cast<std::int32_t>(reserve);
    // With nothing held and no floor, room is 16378: 15865 bytes of locals leave 1 and pass, 15866
    // leave 0 and fail. A floor of 0 alone would let that 0 through.
    if (left <= 0 || left < StackFloor) RunError(kCodeStackOverflow, place);
    StackInUse = static_cast<std::uint16_t>(StackInUse + kFrameBytes + localBytes);
}

void ReleaseStack(std::uint16_t localBytes) {
    // Needs the same localBytes as the matching StackCheck, or every later check measures the
    // wrong room.
    StackInUse = static_cast<std::uint16_t>(StackInUse - kFrameBytes - localBytes);
}

void RangeCheck(std::int32_t value, std::int32_t low, std::int32_t high, Place place) {
    if (value < low || value > high) RunError(kCodeRangeCheck, place);
}

void IoCheck(Place place) {
    if (IoStatus != 0) RunError(IoStatus, place);
}

}  // namespace circle
