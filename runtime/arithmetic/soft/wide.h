// 128-bit integer helpers for the software unit.
#pragma once

#include <bit>
#include <cstdint>

namespace circle::soft {

__extension__ typedef unsigned __int128 Wide;
__extension__ typedef __int128 SignedWide;

constexpr std::uint64_t High(Wide x) { return static_cast<std::uint64_t>(x >> 64); }
constexpr std::uint64_t Low(Wide x) { return static_cast<std::uint64_t>(x); }
constexpr Wide Join(std::uint64_t high, std::uint64_t low) { return (Wide{high} << 64) | low; }
constexpr Wide Product(std::uint64_t a, std::uint64_t b) { return Wide{a} * b; }
// The high word of a 64 x 64-bit product.
constexpr std::uint64_t ProductHigh(std::uint64_t a, std::uint64_t b) { return High(Product(a, b)); }

constexpr int LeadingZeros(Wide x) { return High(x) != 0 ? std::countl_zero(High(x)) : 64 + std::countl_zero(Low(x)); }

// x >> count, with every bit shifted out ORed into bit 0 (the sticky bit).
constexpr Wide ShiftRightJam(Wide x, int count) {
    if (count == 0) return x;
    if (count >= 128) return x != 0 ? 1 : 0;
    return (x >> count) | ((x << (128 - count)) != 0 ? 1 : 0);
}

struct QuotientRemainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// dividend / divisor and the remainder, for a dividend whose high word is below the
// divisor, so that the quotient fits 64 bits: one divide instruction on x86-64 (the
// general 128-bit division is a library call with checks this case never needs).
[[gnu::always_inline]] inline QuotientRemainder DivideWide(Wide dividend, std::uint64_t divisor) {
#if defined(__x86_64__)
    std::uint64_t quotient;
    std::uint64_t remainder;
    asm("divq %[divisor]"
        : "=a"(quotient), "=d"(remainder)
        : "a"(Low(dividend)), "d"(High(dividend)), [divisor] "r"(divisor)
        : "cc");
    return {quotient, remainder};
#else
    const auto quotient = static_cast<std::uint64_t>(dividend / divisor);
    return {quotient, Low(dividend) - quotient * divisor};
#endif
}

// A 128-bit value kept as its two words, a sum adding each term with an add and an add
// with carry: GCC moves a 128-bit value built from a shorter one (a word zero- or
// sign-extended, or two words joined) through memory before it adds or shifts it.
struct WideWords {
    std::uint64_t high;
    std::uint64_t low;

    [[gnu::always_inline]] void Add(std::uint64_t termHigh, std::uint64_t termLow) {
        const bool carry = __builtin_add_overflow(low, termLow, &low);
        high += termHigh + carry;
    }
    [[gnu::always_inline]] void Add(std::uint64_t term) { Add(0, term); }
    [[gnu::always_inline]] void Add(SignedWide term) {
        Add(High(static_cast<Wide>(term)), Low(static_cast<Wide>(term)));
    }
    [[gnu::always_inline]] Wide Value() const { return Join(high, low); }
};

}  // namespace circle::soft
