// 128-bit integer helpers for the software unit: the compiler's 128-bit integers where
// it has them, otherwise (or with CIRCLE_PORTABLE_WIDE defined) a pair of 64-bit words
// in standard C++ that gives the same bits.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>

#if defined(__SIZEOF_INT128__) && !defined(CIRCLE_PORTABLE_WIDE)
#define CIRCLE_NATIVE_WIDE 1
#else
#define CIRCLE_NATIVE_WIDE 0
#endif
// The compiler extensions the software unit uses where they pay (GCC and Clang):
// instructions written out on x86-64, constant tests, optimisation barriers, carries.
#if defined(__GNUC__) && !defined(CIRCLE_PORTABLE_WIDE)
#define CIRCLE_GNU_EXTENSIONS 1
#else
#define CIRCLE_GNU_EXTENSIONS 0
#endif
#if defined(__x86_64__) && CIRCLE_GNU_EXTENSIONS
#define CIRCLE_X86_64_ASSEMBLY 1
#else
#define CIRCLE_X86_64_ASSEMBLY 0
#endif

namespace circle::soft {

// a + b, and whether it carried out of 64 bits.
[[gnu::always_inline]] constexpr bool AddCarry(std::uint64_t a, std::uint64_t b, std::uint64_t* sum) {
#if CIRCLE_GNU_EXTENSIONS
    return __builtin_add_overflow(a, b, sum);
#else
    *sum = a + b;
    return *sum < a;
#endif
}

// True when the compiler knows x at this point; false where it cannot tell.
#if CIRCLE_GNU_EXTENSIONS
#define CIRCLE_KNOWN_CONSTANT(x) __builtin_constant_p(x)
#else
#define CIRCLE_KNOWN_CONSTANT(x) false
#endif

// The two words of a 64 x 64-bit product, from four 32 x 32-bit ones.
struct ProductWords {
    std::uint64_t high;
    std::uint64_t low;
};
constexpr ProductWords PortableProduct(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xFFFFFFFFU;
    const std::uint64_t lowLow = (a & kHalf) * (b & kHalf);
    const std::uint64_t highLow = (a >> 32) * (b & kHalf);
    const std::uint64_t lowHigh = (a & kHalf) * (b >> 32);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (highLow & kHalf) + (lowHigh & kHalf);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32), (middle << 32) | (lowLow & kHalf)};
}

struct QuotientRemainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// (high * 2^64 + low) / divisor for high < divisor, in two steps of 32 quotient bits on
// the divisor normalised to bit 63, each estimated from the top halves and corrected
// (at most twice), as long division by hand goes.
constexpr QuotientRemainder PortableDivide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
    constexpr std::uint64_t kHalfBase = std::uint64_t{1} << 32;
    constexpr std::uint64_t kHalf = kHalfBase - 1;
    const int shift = std::countl_zero(divisor);
    const std::uint64_t d = divisor << shift;
    const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    const std::uint64_t bottom = low << shift;
    const std::uint64_t dHigh = d >> 32;
    const std::uint64_t dLow = d & kHalf;
    // One 32-bit digit of the quotient of the 96-bit value rest * 2^32 + digit by d.
    const auto step = [&](std::uint64_t rest, std::uint64_t digit, std::uint64_t* remainder) {
        std::uint64_t q = rest / dHigh;
        std::uint64_t r = rest - q * dHigh;
        while (q >= kHalfBase || q * dLow > ((r << 32) | digit)) {
            --q;
            r += dHigh;
            if (r >= kHalfBase) break;
        }
        *remainder = ((rest << 32) | digit) - q * d;
        return q;
    };
    std::uint64_t middle = 0;
    const std::uint64_t q1 = step(top, bottom >> 32, &middle);
    std::uint64_t remainder = 0;
    const std::uint64_t q0 = step(middle, bottom & kHalf, &remainder);
    return {(q1 << 32) | q0, remainder >> shift};
}

#if CIRCLE_NATIVE_WIDE

__extension__ typedef unsigned __int128 Wide;
__extension__ typedef __int128 SignedWide;

#else

// A 128-bit two's complement integer as two 64-bit words, with the operations of the
// compiler's 128-bit integers that the software unit and its tables use: the same
// results bit for bit (a signed right shift is arithmetic, as C++20 makes it).
template <bool kSigned>
class WideInteger {
  public:
    constexpr WideInteger() = default;
    template <std::integral T>
    constexpr WideInteger(T v)  // NOLINT: converts implicitly, as the built-in type does
        : high_(v < 0 ? ~std::uint64_t{0} : 0), low_(static_cast<std::uint64_t>(v)) {}
    template <bool kOther>
    explicit constexpr WideInteger(WideInteger<kOther> other) : high_(other.HighWord()), low_(other.LowWord()) {}
    static constexpr WideInteger FromWords(std::uint64_t high, std::uint64_t low) {
        WideInteger x;
        x.high_ = high;
        x.low_ = low;
        return x;
    }

    template <std::integral T>
    explicit constexpr operator T() const {
        if constexpr (std::same_as<T, bool>)
            return (high_ | low_) != 0;
        else
            return static_cast<T>(low_);
    }
    constexpr std::uint64_t HighWord() const { return high_; }
    constexpr std::uint64_t LowWord() const { return low_; }

    friend constexpr bool operator==(WideInteger a, WideInteger b) = default;
    friend constexpr bool operator<(WideInteger a, WideInteger b) {
        if (a.high_ != b.high_) {
            if constexpr (kSigned) return static_cast<std::int64_t>(a.high_) < static_cast<std::int64_t>(b.high_);
            return a.high_ < b.high_;
        }
        return a.low_ < b.low_;
    }
    friend constexpr bool operator>(WideInteger a, WideInteger b) { return b < a; }
    friend constexpr bool operator<=(WideInteger a, WideInteger b) { return !(b < a); }
    friend constexpr bool operator>=(WideInteger a, WideInteger b) { return !(a < b); }

    friend constexpr WideInteger operator+(WideInteger a, WideInteger b) {
        std::uint64_t low = 0;
        const bool carry = AddCarry(a.low_, b.low_, &low);
        return FromWords(a.high_ + b.high_ + (carry ? 1 : 0), low);
    }
    friend constexpr WideInteger operator-(WideInteger a, WideInteger b) {
        return FromWords(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
    }
    constexpr WideInteger operator-() const { return WideInteger{} - *this; }
    constexpr WideInteger operator~() const { return FromWords(~high_, ~low_); }
    // The low 128 bits of the product, the same for signed and unsigned operands.
    friend constexpr WideInteger operator*(WideInteger a, WideInteger b) {
        const ProductWords low = PortableProduct(a.low_, b.low_);
        return FromWords(low.high + a.high_ * b.low_ + a.low_ * b.high_, low.low);
    }
    friend constexpr WideInteger operator&(WideInteger a, WideInteger b) {
        return FromWords(a.high_ & b.high_, a.low_ & b.low_);
    }
    friend constexpr WideInteger operator|(WideInteger a, WideInteger b) {
        return FromWords(a.high_ | b.high_, a.low_ | b.low_);
    }
    friend constexpr WideInteger operator^(WideInteger a, WideInteger b) {
        return FromWords(a.high_ ^ b.high_, a.low_ ^ b.low_);
    }
    // Shifts by 0 to 127 places.
    friend constexpr WideInteger operator<<(WideInteger x, int count) {
        if (count == 0) return x;
        if (count >= 64) return FromWords(x.low_ << (count - 64), 0);
        return FromWords((x.high_ << count) | (x.low_ >> (64 - count)), x.low_ << count);
    }
    friend constexpr WideInteger operator>>(WideInteger x, int count) {
        const std::uint64_t fill = kSigned && static_cast<std::int64_t>(x.high_) < 0 ? ~std::uint64_t{0} : 0;
        if (count == 0) return x;
        if (count >= 64) {
            const int rest = count - 64;
            const std::uint64_t low = rest == 0 ? x.high_ : (x.high_ >> rest) | (fill << (64 - rest));
            return FromWords(fill, low);
        }
        return FromWords((x.high_ >> count) | (fill << (64 - count)), (x.low_ >> count) | (x.high_ << (64 - count)));
    }
    // Quotient truncated toward zero and remainder with the sign of the dividend, as
    // the built-in division gives them.
    friend constexpr WideInteger operator/(WideInteger a, WideInteger b) { return DivideMagnitudes(a, b).quotient; }
    friend constexpr WideInteger operator%(WideInteger a, WideInteger b) { return DivideMagnitudes(a, b).remainder; }

    constexpr WideInteger& operator+=(WideInteger b) { return *this = *this + b; }
    constexpr WideInteger& operator-=(WideInteger b) { return *this = *this - b; }
    constexpr WideInteger& operator*=(WideInteger b) { return *this = *this * b; }
    constexpr WideInteger& operator/=(WideInteger b) { return *this = *this / b; }
    constexpr WideInteger& operator%=(WideInteger b) { return *this = *this % b; }
    constexpr WideInteger& operator&=(WideInteger b) { return *this = *this & b; }
    constexpr WideInteger& operator|=(WideInteger b) { return *this = *this | b; }
    constexpr WideInteger& operator<<=(int count) { return *this = *this << count; }
    constexpr WideInteger& operator>>=(int count) { return *this = *this >> count; }

  private:
    struct Division {
        WideInteger quotient;
        WideInteger remainder;
    };
    constexpr bool IsNegative() const { return kSigned && static_cast<std::int64_t>(high_) < 0; }
    constexpr WideInteger Magnitude() const { return IsNegative() ? -*this : *this; }
    // Long division of the magnitudes, the signs applied after: by a divisor of one
    // word, a word of quotient a step; by a longer one, a bit a step.
    static constexpr Division DivideMagnitudes(WideInteger a, WideInteger b) {
        using Unsigned = WideInteger<false>;
        const Unsigned dividend{a.Magnitude()};
        const Unsigned divisor{b.Magnitude()};
        Unsigned quotient = 0;
        Unsigned remainder = 0;
        if (divisor.HighWord() == 0) {
            const std::uint64_t d = divisor.LowWord();
            const QuotientRemainder low = PortableDivide(dividend.HighWord() % d, dividend.LowWord(), d);
            quotient = Unsigned::FromWords(dividend.HighWord() / d, low.quotient);
            remainder = low.remainder;
        } else {
            for (int bit = 127; bit >= 0; --bit) {
                remainder = (remainder << 1) | ((dividend >> bit) & 1);
                if (!(remainder < divisor)) {
                    remainder -= divisor;
                    quotient |= Unsigned{1} << bit;
                }
            }
        }
        WideInteger q{quotient};
        WideInteger r{remainder};
        if (a.IsNegative() != b.IsNegative()) q = -q;
        if (a.IsNegative()) r = -r;
        return {q, r};
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

using Wide = WideInteger<false>;
using SignedWide = WideInteger<true>;

#endif

#if CIRCLE_NATIVE_WIDE
constexpr std::uint64_t High(Wide x) { return static_cast<std::uint64_t>(x >> 64); }
constexpr std::uint64_t Low(Wide x) { return static_cast<std::uint64_t>(x); }
constexpr Wide Join(std::uint64_t high, std::uint64_t low) { return (Wide{high} << 64) | low; }
#else
constexpr std::uint64_t High(Wide x) { return x.HighWord(); }
constexpr std::uint64_t Low(Wide x) { return x.LowWord(); }
constexpr Wide Join(std::uint64_t high, std::uint64_t low) { return Wide::FromWords(high, low); }
#endif
constexpr Wide Product(std::uint64_t a, std::uint64_t b) {
#if CIRCLE_NATIVE_WIDE
    return Wide{a} * b;
#else
    const ProductWords words = PortableProduct(a, b);
    return Join(words.high, words.low);
#endif
}
// The high word of a 64 x 64-bit product.
constexpr std::uint64_t ProductHigh(std::uint64_t a, std::uint64_t b) { return High(Product(a, b)); }

constexpr int LeadingZeros(Wide x) { return High(x) != 0 ? std::countl_zero(High(x)) : 64 + std::countl_zero(Low(x)); }

// x >> count, with every bit shifted out ORed into bit 0 (the sticky bit).
constexpr Wide ShiftRightJam(Wide x, int count) {
    if (count == 0) return x;
    if (count >= 128) return x != 0 ? 1 : 0;
    return (x >> count) | ((x << (128 - count)) != 0 ? 1 : 0);
}

// dividend / divisor and the remainder, for a dividend whose high word is below the
// divisor, so that the quotient fits 64 bits: one divide instruction on x86-64 (the
// general 128-bit division is a library call with checks this case never needs).
[[gnu::always_inline]] inline QuotientRemainder DivideWide(Wide dividend, std::uint64_t divisor) {
#if CIRCLE_X86_64_ASSEMBLY
    std::uint64_t quotient;
    std::uint64_t remainder;
    asm("divq %[divisor]"
        : "=a"(quotient), "=d"(remainder)
        : "a"(Low(dividend)), "d"(High(dividend)), [divisor] "r"(divisor)
        : "cc");
    return {quotient, remainder};
#elif CIRCLE_NATIVE_WIDE
    const auto quotient = static_cast<std::uint64_t>(dividend / divisor);
    return {quotient, Low(dividend) - quotient * divisor};
#else
    return PortableDivide(High(dividend), Low(dividend), divisor);
#endif
}

// A 128-bit value kept as its two words, a sum adding each term with an add and an add
// with carry: GCC moves a 128-bit value built from a shorter one (a word zero- or
// sign-extended, or two words joined) through memory before it adds or shifts it.
struct WideWords {
    std::uint64_t high;
    std::uint64_t low;

    [[gnu::always_inline]] void Add(std::uint64_t termHigh, std::uint64_t termLow) {
        const bool carry = AddCarry(low, termLow, &low);
        high += termHigh + carry;
    }
    [[gnu::always_inline]] void Add(std::uint64_t term) { Add(0, term); }
    [[gnu::always_inline]] void Add(SignedWide term) {
        Add(High(static_cast<Wide>(term)), Low(static_cast<Wide>(term)));
    }
    [[gnu::always_inline]] Wide Value() const { return Join(high, low); }
};

}  // namespace circle::soft
