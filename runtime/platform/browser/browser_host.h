// The page's side of the browser platform: functions of browser_host.js, which hand the
// requests to the host object the page gives the module (Module.circleHost).
#pragma once

#include <cstdint>

namespace circle {

// Where a write goes: standard output, "circle.out", or the error message's bytes (which
// are standard output's too, told apart for the page).
inline constexpr int kHostStandardOutput = 1;
inline constexpr int kHostOutputFile = 2;
inline constexpr int kHostMessage = 3;

}  // namespace circle

extern "C" {
// Copies up to count next bytes of "circle.in" to bytes; 0 at its end.
std::uint16_t CircleHostReadInput(std::uint8_t* bytes, std::uint16_t count);
// "circle.out" is created (or truncated: it starts empty).
void CircleHostCreateOutput();
void CircleHostWrite(int target, const std::uint8_t* bytes, std::uint16_t count);
}
