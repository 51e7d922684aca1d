/*
 * Parses a whole token in one pass, gathering the magnitude in 64 bits against a limit that
 * depends on base and sign, and applies the sign last.
 */
#include "runtime/number_text/parse_integer.h"

namespace circle {
namespace {

constexpr std::uint64_t kMaxMagnitude = 2147483648ULL;  // of a negative decimal
constexpr std::uint64_t kMaxPositive = 2147483647ULL;
constexpr std::uint64_t kMaxPattern = 0xFFFFFFFFULL;

int DigitValue(std::uint8_t c, unsigned base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    // The base check turns away the letters in a decimal token.
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

}  // namespace

// *value is written only on success.
bool ParseInteger(const std::uint8_t* token, std::uint16_t length, std::int32_t* value) {
    std::uint16_t i = 0;
    const bool negative = i < length && token[i] == '-';
    if (i < length && (token[i] == '-' || token[i] == '+')) ++i;
    const bool hexadecimal = i < length && token[i] == '$';
    if (hexadecimal) ++i;
    // A sign or "$" with no digit after it ends here, as does an empty token.
    if (i == length) return false;
    const unsigned base = hexadecimal ? 16 : 10;
    const std::uint64_t limit = hexadecimal ? kMaxPattern : (negative ? kMaxMagnitude : kMaxPositive);
    std::uint64_t magnitude = 0;
    for (; i < length; ++i) {
        const int digit = DigitValue(token[i], base);
        if (digit < 0) return false;
        magnitude = magnitude * base + static_cast<unsigned>(digit);
        // Checked after each digit, so the magnitude stays below 2^32 before the next
        // multiplication and cannot overflow 64 bits, however long the token.
        if (magnitude > limit) return false;
    }
    const auto pattern = static_cast<std::uint32_t>(magnitude);
    *value = static_cast<std::int32_t>(negative ? 0U - pattern : pattern);
    return true;
}

}  // namespace circle
