// The arithmetic set-up: which unit evaluates expressions, and its control word.
#pragma once

#include <cstdint>

namespace circle {

inline constexpr std::uint8_t kClassSoftware = 0;
inline constexpr std::uint8_t kClass8087 = 1;
inline constexpr std::uint8_t kClass80287 = 2;
inline constexpr std::uint8_t kClass80387 = 3;

// The control word recorded for the class. Both ask for a 64-bit significand rounded
// to nearest; the x87 unit loads that with every exception masked (kX87ControlWord) and
// finds the faults in its status word, so the masks of these words change nothing.
inline constexpr std::uint16_t kControlWordEarly = 0x1330;  // classes 0, 1 and 2
inline constexpr std::uint16_t kControlWord80387 = 0x1332;  // class 3: denormals masked
inline constexpr std::uint16_t kSoftwareStackFloor = 230;   // the emulation's registers
// Bits 8..11 of a control word: precision control and rounding control.
inline constexpr std::uint16_t kPrecisionAndRoundingFields = 0x0F00;

extern std::uint8_t FpuClass;
extern std::uint16_t FpuControlWord;

// Reads the "87" environment variable: a value beginning with Y or y takes the unit as
// present, any other value chooses the software unit; unset, the unit is looked for.
// On a processor without an x87 unit the software unit is used whatever "87" says.
void ArithmeticSetup();

// The class ArithmeticSetup would choose for the given environment strings.
std::uint8_t ChooseFpuClass(const char* const* environment);

}  // namespace circle
