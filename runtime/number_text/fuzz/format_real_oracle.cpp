/*
 * Works out the text of an extended value in integer arithmetic, so that it can judge what the
 * arithmetic units write. A finite value with a nonzero exponent field is scaled to an 18-digit
 * integer, cut into characters, rounded, laid out in fixed or scientific notation and padded to
 * the width. Multiply and Divide each round to 64 bits, so the order of operations is part of the
 * result. A scaled value outside the normal range, or one digit too many, is reported through the
 * fault string. Where 128-bit integers are lacking, a stub reports a fault instead.
 */
#include "runtime/number_text/fuzz/format_real_oracle.h"

#include <array>

#include "runtime/testing/exact_extended/exact_extended.h"

#if defined(__SIZEOF_INT128__)

namespace circle::fuzz {
namespace {

__extension__ typedef unsigned __int128 U128;

constexpr int kBias = 16383;
constexpr int kDigits = 18;

// A positive normal extended value: m 2^(e - 63), bit 63 of m set.
struct Number {
    std::uint64_t m;
    int e;
};

// The bounds are those of exponent fields 1 to 0x7FFE. Number itself can hold exponents beyond
// them, so leaving the range has to be tested for.
bool IsNormalNumber(const Number& v) { return v.e >= 1 - kBias && v.e <= kBias; }

// q + (guard, sticky), to nearest with ties to even, as a 64-bit significand; a carry
// out moves to the next binade.
Number Rounded(std::uint64_t q, bool guard, bool sticky, int e) {
    // Guard set with sticky clear is an exact tie, and then only an odd q goes up. An all-ones q
    // would become 2^64, which does not fit, so it turns into 2^63 with the exponent one higher.
    if (guard && (sticky || (q & 1) != 0)) {
        if (q == ~std::uint64_t{0}) return {std::uint64_t{1} << 63, e + 1};
        ++q;
    }
    return {q, e};
}

Number Multiply(Number a, Number b) {
    const U128 p = static_cast<U128>(a.m) * b.m;  // 2^126 <= p < 2^128, exact
    // With significands read as 1.x, a product of 2 or more sets bit 127: 1.5 * 1.5 = 2.25 gives
    // top = 1, so one more bit is shifted out and the exponent rises by one.
    const int top = static_cast<int>(p >> 127);   // the product's leading bit is 126 + top
    const int shift = 63 + top;
    const U128 rest = p & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    return Rounded(static_cast<std::uint64_t>(p >> shift), rest >= half, (rest & (half - 1)) != 0, a.e + b.e + top);
}

Number Divide(Number a, Number b) {
    const U128 dividend = static_cast<U128>(a.m) << 64;
    const U128 q = dividend / b.m;  // 2^63 < q < 2^65
    const U128 r = dividend % b.m;
    // Here q has 65 bits: the lowest one becomes the guard bit, and a nonzero remainder makes it
    // sticky.
    if ((q >> 64) != 0)  // the quotient of the significands is 1 or more
        return Rounded(static_cast<std::uint64_t>(q >> 1), (q & 1) != 0, r != 0, a.e - b.e);
    // Below 1: the remainder against half the divisor decides.
    const U128 twice = r * 2;
    // q already fills 64 bits, so the guard comes from the remainder. Twice the remainder equal to
    // the divisor is the exact tie; when it is smaller the guard is false and the sticky value has
    // no effect.
    return Rounded(static_cast<std::uint64_t>(q), twice >= b.m, twice != b.m, a.e - b.e - 1);
}

Number FromInteger(std::uint64_t v) {  // v > 0, exact
    // Zero would keep the loop running forever, as no shift ever sets bit 63. For 10, 60 shifts
    // leave e = 3 and m = 0xA000000000000000.
    int e = 63;
    while ((v >> 63) == 0) {
        v <<= 1;
        --e;
    }
    return {v, e};
}

// Round to an integer, ties to even, of a value from 1/2 up to below 2^64.
U128 RoundToInteger(Number v) {
    if (v.e < -1) return 0;
    if (v.e >= 63) return static_cast<U128>(v.m) << (v.e - 63);
    // This reaches 64 when e is -1, a shift that a 64-bit operand does not allow, so the
    // significand is widened first. Exactly 1/2 then gives whole = 0 and rest == half, and the tie
    // goes to the even 0.
    const int fractionBits = 63 - v.e;
    const U128 whole = static_cast<U128>(v.m) >> fractionBits;
    const U128 rest = static_cast<U128>(v.m) & ((U128{1} << fractionBits) - 1);
    const U128 half = U128{1} << (fractionBits - 1);
    return whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
}

// The extended values nearest to 10^8, 10^16, ..., 10^4096.
const std::array<Number, 10>& TablePowers() {
    static const std::array<Number, 10> powers = [] {
        std::array<Number, 10> p{};
        for (unsigned i = 0; i < p.size(); ++i) {
            const Extended v =
                testing::NearestExtended(testing::BigUnsigned::PowerOfTen(8U << i), testing::BigUnsigned(1));
            // The mask drops the sign bit and leaves the exponent field; entry i holds 10^(8 *
            // 2^i).
            p[i] = {v.significand, (v.signExponent & 0x7FFF) - kBias};
        }
        return p;
    }();
    return powers;
}

Number Scale(Number y, int k) {
    const auto& table = TablePowers();
    // A value at the low end of the range needs k = 17 + 4932 = 4949, and 10^4949 is itself beyond
    // the extended range. Taking 10^4096 off first leaves 853, whose power is representable.
    if (k > 4096) {
        y = Multiply(y, table[9]);
        k -= 4096;
    } else if (k < -4096) {
        y = Divide(y, table[9]);
        k += 4096;
    }
    if (k == 0) return y;
    const int a = k < 0 ? -k : k;
    std::uint64_t small = 1;
    for (int i = 0; i < a % 8; ++i) small *= 10;
    Number power = FromInteger(small);
    // The bits of a / 8 choose the table entries. For 853, a % 8 = 5 gives 10^5 and a / 8 = 106
    // picks entries 1, 3, 5 and 6, that is 10^16, 10^64, 10^256 and 10^512: 5 + 848 = 853.
    for (int i = 0; i < 10; ++i)
        if (((a / 8) >> i) & 1) power = Multiply(power, table[static_cast<std::size_t>(i)]);
    return k > 0 ? Multiply(y, power) : Divide(y, power);
}

int FloorDivide(long long a, long long b) {
    long long q = a / b;
    // Division in C++ truncates toward zero, which would put 0.5 (binary exponent -1) at decimal
    // exponent 0; the floor gives -1, as in 5.0E-0001. The divisor must be positive.
    if (a % b != 0 && a < 0) --q;
    return static_cast<int>(q);
}

// The digits d0..d17 as characters, shortened by the rounding; positions past the end
// read as "0".
struct Digits {
    std::string d;
    int exponent;
    char At(int i) const { return i >= 0 && i < static_cast<int>(d.size()) ? d[static_cast<std::size_t>(i)] : '0'; }
};

bool DigitsOf(Extended x, Digits* out, std::string* fault) {
    const int field = x.signExponent & 0x7FFF;
    // The estimate can be one too low. For 10000 the binary exponent is 13 and 13 * 19728 / 65536
    // floors to 3, so scaling by 10^14 gives 10^18; the branch below divides by 10 and raises the
    // exponent to 4.
    int exponent = FloorDivide(static_cast<long long>(field - kBias) * 19728, 65536);
    const Number magnitude{x.significand, field - kBias};
    Number y = Scale(magnitude, kDigits - 1 - exponent);
    if (!IsNormalNumber(y)) {
        *fault = "scaled value outside the normal range";
        return false;
    }
    U128 integer = RoundToInteger(y);
    const U128 limit = static_cast<U128>(1000000000000000000ULL);
    if (integer >= limit) {
        // The integer was already rounded once, and the quotient is rounded to 64 bits and then to
        // an integer again. Dropping the last digit by integer division would truncate instead.
        integer = RoundToInteger(Divide(FromInteger(static_cast<std::uint64_t>(integer)), FromInteger(10)));
        ++exponent;
    }
    if (integer >= limit) {
        *fault = "the digit string has 19 digits";
        return false;
    }
    std::string d(kDigits, '0');
    for (int i = kDigits - 1; i >= 0; --i) {
        d[static_cast<std::size_t>(i)] = static_cast<char>('0' + static_cast<int>(integer % 10));
        integer /= 10;
    }
    *out = {d, exponent};
    return true;
}

void RoundDigits(Digits& s, int p) {
    if (p < 0) {
        s.d.clear();
        return;
    }
    if (p >= kDigits) return;
    // Only digit p decides, so a tie in the 18 digits goes away from zero. With p = 0 no digit is
    // kept, yet d0 can still carry: 0.95 with no decimals becomes "1" with exponent 0.
    const bool up = s.At(p) >= '5';
    s.d.resize(std::min<std::size_t>(s.d.size(), static_cast<std::size_t>(p)));
    if (!up) return;
    for (;;) {
        if (s.d.empty()) {
            s.d.assign(1, '1');
            ++s.exponent;
            return;
        }
        if (s.d.back() != '9') {
            ++s.d.back();
            return;
        }
        s.d.pop_back();
    }
}

std::string Fixed(const Digits& s, bool negative, int places) {
    std::string text = negative ? "-" : "";
    int next = 0;
    if (s.exponent < 0) {
        text += '0';
    } else {
        for (; next <= s.exponent; ++next) text += s.At(next);
    }
    if (places > 0) {
        text += '.';
        int zeros = 0;
        // These are the zeros between the point and d0. For 0.001 with 5 decimals the exponent is
        // -3, so two zeros come first and then the digits 1, 0, 0: "0.00100".
        if (s.exponent < -1) zeros = std::min(places, -s.exponent - 1);
        text.append(static_cast<std::size_t>(zeros), '0');
        for (int i = zeros; i < places; ++i) text += s.At(next++);
    }
    return text;
}

std::string Scientific(const Digits& s, bool negative, int places) {
    std::string text(1, negative ? '-' : ' ');
    text += s.At(0);
    if (places != -1) {
        text += '.';
        for (int i = 1; i <= -places - 1; ++i) text += s.At(i);
    }
    text += 'E';
    text += s.exponent >= 0 ? '+' : '-';
    const int magnitude = s.exponent < 0 ? -s.exponent : s.exponent;
    std::string four = std::to_string(magnitude);
    if (four.size() < 4) four = std::string(4 - four.size(), '0') + four;
    return text + four;
}

std::string FormatByTheRules(Extended x, int places, std::string* fault) {
    places = std::max(-18, std::min(18, places));
    const bool negative = (x.signExponent & 0x8000) != 0;
    const int field = x.signExponent & 0x7FFF;
    if (field == 0x7FFF) {
        if (x.significand == (std::uint64_t{1} << 63)) return negative ? "-INF" : "INF";
        return "NAN";
    }
    // Zero and denormals keep this empty string with exponent 0, and At then supplies a "0" for
    // each position.
    Digits s{"", 0};
    if (field != 0 && !DigitsOf(x, &s, fault)) return "";
    if (places >= 0 && s.exponent >= 36) places = -18;
    // Fixed notation keeps the exponent + 1 digits before the point plus the decimals. For 78.125
    // with 2 decimals that is 4 digits, 7812 followed by a 5, which rounds to 7813 and reads
    // 78.13.
    RoundDigits(s, places < 0 ? -places : places + s.exponent + 1);
    return places >= 0 ? Fixed(s, negative, places) : Scientific(s, negative, places);
}

}  // namespace

std::string WriteRealByTheRules(Extended x, std::int16_t width, std::int16_t decimals, std::string* fault) {
    // Scientific text has 8 characters besides its digits: the sign column, the point, "E", the
    // exponent's sign and four exponent digits. So width - 8 digits fill the field exactly, with 2
    // as the minimum.
    const int places = decimals >= 0 ? decimals : std::min(8 - width, -2);
    std::string text = FormatByTheRules(x, places, fault);
    if (width > static_cast<int>(text.size()))
        text = std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
    return text;
}

}  // namespace circle::fuzz

#else

namespace circle::fuzz {

// The fault keeps the empty text from being taken for an answer; CheckFormatReal tests it before
// comparing.
std::string WriteRealByTheRules(Extended, std::int16_t, std::int16_t, std::string* fault) {
    *fault = "no reference without 128-bit integers";
    return "";
}

}  // namespace circle::fuzz

#endif
