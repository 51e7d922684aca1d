// The fixed place of every check site in the program's routines, and the local storage
// each routine declares to its stack check.
//
// A place is the segment:offset, in the original program's code image, of the instruction
// right after the call that made the check: constants, not addresses of this build, kept
// so that every message matches the original's byte for byte. A check added to the
// program gets a constant of its own here, distinct from every other place; when input
// can reach it, it also gets a row in the README's table of places and an entry in
// circle(1)'s Places (man/check-tables.sh holds the three together).
#pragma once

#include <cstdint>

#include "runtime/frame/place.h"

namespace circle {

inline constexpr Place kMainEntry{0x0000, 0x03DF};
inline constexpr Place kReadInputEntry{0x0000, 0x001C};
inline constexpr Place kAfterOpenInput{0x0000, 0x003A};
inline constexpr Place kRangeOfN{0x0000, 0x004C};
inline constexpr Place kAfterReadN{0x0000, 0x0059};
inline constexpr Place kAfterCloseInput{0x0000, 0x0068};
inline constexpr Place kAngleSumEntry{0x0000, 0x008B};
inline constexpr Place kAfterTraceLine{0x0000, 0x00B9};
inline constexpr Place kStoreCosine{0x0000, 0x0137};
inline constexpr Place kStoreAngle{0x0000, 0x017A};
inline constexpr Place kStoreAnglePlusPi{0x0000, 0x01BF};
inline constexpr Place kStoreSum{0x0000, 0x01EC};
inline constexpr Place kFindRadiusEntry{0x0000, 0x024D};
inline constexpr Place kStoreTrialRadius{0x0000, 0x02CF};
inline constexpr Place kAfterOpenOutput{0x0000, 0x0394};
inline constexpr Place kAfterWriteRadius{0x0000, 0x03BA};
inline constexpr Place kAfterCloseOutput{0x0000, 0x03C9};

// Locals: none in the main body and ReadInput; AngleSum four reals and two integers;
// FindRadius four reals.
inline constexpr std::uint16_t kMainLocals = 0;
inline constexpr std::uint16_t kReadInputLocals = 0;
inline constexpr std::uint16_t kAngleSumLocals = 4 * 6 + 2 * 2;
inline constexpr std::uint16_t kFindRadiusLocals = 4 * 6;

}  // namespace circle
