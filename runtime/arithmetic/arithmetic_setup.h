// The arithmetic set-up: which unit evaluates expressions, and its control word.
#pragma once

#include <cstdint>

namespace circle {

inline constexpr std::uint8_t kClassSoftware = 0;
inline constexpr std::uint8_t kClass8087 = 1;
inline constexpr std::uint8_t kClass80287 = 2;
inline constexpr std::uint8_t kClass80387 = 3;

inline constexpr std::uint16_t kControlWordEarly = 0x1330;  // classes 0, 1 and 2
inline constexpr std::uint16_t kControlWord80387 = 0x1332;  // class 3: denormals masked
inline constexpr std::uint16_t kSoftwareStackFloor = 230;   // the emulation's registers

extern std::uint8_t FpuClass;
extern std::uint16_t FpuControlWord;

// Reads the "87" environment variable: a value beginning with Y or y takes the unit as
// present, any other value chooses the software unit; unset, the unit is looked for.
// On a processor without an x87 unit the software unit is used whatever "87" says.
void ArithmeticSetup();

// The class ArithmeticSetup would choose for the given environment strings.
std::uint8_t ChooseFpuClass(const char* const* environment);

}  // namespace circle
