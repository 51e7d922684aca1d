// The program's own logic: read n, search the radius, write it.
#pragma once

#include <cstdint>

#include "runtime/extended/extended.h"
#include "runtime/real6/real6.h"

namespace circle {

// The number of chords and the length of the longest one, read from "circle.in".
extern std::int16_t n;

inline constexpr std::int32_t kLowestN = -32768;
inline constexpr std::int32_t kHighestN = 32767;

// Constants of the expressions: singles (exact) and extended values nearest to 0.01
// and 6.28 (pi is kPi of runtime/extended/arc_tangent.h).
inline constexpr std::uint32_t kSingleZero = 0x00000000;
inline constexpr std::uint32_t kSingleOne = 0x3F800000;
inline constexpr std::uint32_t kSingleTwo = 0x40000000;
inline constexpr Extended kStoppingWidth{0xA3D70A3D70A3D70AULL, 0x3FF8};  // 0.01
inline constexpr Extended kTargetAngle{0xC8F5C28F5C28F5C3ULL, 0x4001};    // 6.28

// The search interval starts at 0 to 10000.
inline constexpr Real6 kSearchLow = kReal6Zero;
inline constexpr Real6 kSearchHigh{{0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C}};

inline constexpr char kInputName[] = "circle.in";
inline constexpr char kOutputName[] = "circle.out";

// Sets n from the first token of "circle.in".
void ReadInput();

// Bisects for the radius and writes it to "circle.out".
void FindRadius();

// The whole program, from the run-time start-up to its end.
[[noreturn]] void RunProgram();

}  // namespace circle
