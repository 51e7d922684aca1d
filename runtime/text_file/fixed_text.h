// A short text of fixed room, built byte by byte: a token, the text of a number, the
// message of a run-time error.
#pragma once

#include <cstdint>

namespace circle {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The upper-case hexadecimal digit of the low four bits.
constexpr std::uint8_t HexDigit(unsigned value) { return static_cast<std::uint8_t>(kHexDigits[value & 0xF]); }

template <std::uint16_t kRoom>
struct FixedText {
    std::uint8_t bytes[kRoom];
    std::uint16_t length;

    void Put(std::uint8_t byte) { bytes[length++] = byte; }
    void Put(const char* text) {
        while (*text != '\0') Put(static_cast<std::uint8_t>(*text++));
    }
    // value in digits upper-case hexadecimal digits, the most significant first.
    void PutHex(std::uint32_t value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) Put(HexDigit(value >> shift));
    }
};

}  // namespace circle
