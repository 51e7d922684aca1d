/*
 * Works out, from the bytes alone, how a read of n must end: the status, the value and the bytes
 * consumed. ReadByTheRules skips separators, cuts out one token and hands it to ValueOf, which
 * accepts signed decimal or $-prefixed hex within 32 bits. The 16-bit range is checked afterwards,
 * so a token that is no 32-bit number gives 106 and one that only exceeds 16 bits gives 201.
 */
#include "solver/fuzz/number_text_oracle.h"

#include <string_view>

namespace circle::fuzz {
namespace {

constexpr int kInvalidNumber = 106;
constexpr int kOutOfRange = 201;
constexpr std::size_t kLongestToken = 32;
constexpr long long kLowest16 = -32768;
constexpr long long kHighest16 = 32767;

// Control bytes and the space separate; b is unsigned, so bytes from 0x80 up belong to a token.
bool IsTokenByte(std::uint8_t b) { return b > ' '; }

// The digit's value in base 16, or 16 for a byte that is none.
unsigned HexValue(char c) {
    constexpr std::string_view kLower = "0123456789abcdef";
    constexpr std::string_view kUpper = "0123456789ABCDEF";
    if (const auto at = kLower.find(c); at != std::string_view::npos) return static_cast<unsigned>(at);
    if (const auto at = kUpper.find(c); at != std::string_view::npos) return static_cast<unsigned>(at);
    return 16;
}

// The token's 32-bit value, or false when it is no number.
bool ValueOf(std::string_view token, long long* value) {
    bool minus = false;
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
        minus = token.front() == '-';
        token.remove_prefix(1);
    }
    const bool hex = !token.empty() && token.front() == '$';
    if (hex) token.remove_prefix(1);
    if (token.empty()) return false;
    const unsigned base = hex ? 16 : 10;
    // At most 31 digits: with a check after each, the sum never leaves 64 bits.
    unsigned long long sum = 0;
    for (const char c : token) {
        const unsigned digit = HexValue(c);
        // The 16 that HexValue gives for a non-digit fails in either base, and so does A, being
        // 10, in decimal.
        if (digit >= base) return false;
        sum = sum * base + digit;
        if (sum > 0xFFFFFFFFULL) return false;
    }
    if (hex) {
        // Hex is a 32-bit pattern, and a minus negates it modulo 2^32: -$1 becomes 0xFFFFFFFF and
        // so -1. The mask turns the 2^32 of -$0 back into 0.
        const unsigned long long pattern = minus ? (0x100000000ULL - sum) & 0xFFFFFFFFULL : sum;
        *value = pattern >= 0x80000000ULL ? static_cast<long long>(pattern) - 0x100000000LL
                                          : static_cast<long long>(pattern);
        return true;
    }
    // Decimal reaches one further below zero: -2147483648 passes, 2147483648 does not.
    const unsigned long long largest = minus ? 0x80000000ULL : 0x7FFFFFFFULL;
    if (sum > largest) return false;
    *value = minus ? -static_cast<long long>(sum) : static_cast<long long>(sum);
    return true;
}

}  // namespace

ExpectedRead ReadByTheRules(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::uint8_t kCtrlZ = 0x1A;
    std::size_t start = 0;
    while (start < size && !IsTokenByte(bytes[start]) && bytes[start] != kCtrlZ) ++start;
    std::size_t end = start;
    if (start < size && bytes[start] != kCtrlZ)
        while (end < size && end - start < kLongestToken && IsTokenByte(bytes[end])) ++end;
    // Blank input, or a Ctrl-Z before any token, reads as 0 without an error, and the Ctrl-Z
    // itself is not consumed.
    if (end == start) return {0, 0, start};
    // A token of exactly 32 bytes still goes to ValueOf; one more token byte makes it invalid,
    // with only 32 of its bytes consumed.
    const bool goesOn = end - start == kLongestToken && end < size && IsTokenByte(bytes[end]);
    long long value = 0;
    const std::string_view token(reinterpret_cast<const char*>(bytes + start), end - start);
    if (goesOn || !ValueOf(token, &value)) return {kInvalidNumber, 0, end};
    if (value < kLowest16 || value > kHighest16) return {kOutOfRange, 0, end};
    return {0, static_cast<std::int32_t>(value), end};
}

}  // namespace circle::fuzz
