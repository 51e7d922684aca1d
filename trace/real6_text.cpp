/*
 * Turns a Real6 into text with digit-by-digit decimal arithmetic, so no floating-point operation
 * can round the result. ExactDecimal loads the significand as an integer, doubles or halves the
 * whole digit array once for each power of two in the scale, and lets PutDigits drop the zeros at
 * both ends. Real6Hex reads the stored bytes directly and needs no arithmetic.
 */
#include "trace/real6_text.h"

#include "runtime/text_file/fixed_text.h"

namespace circle {
namespace {

constexpr int kIntegerDigits = 39;
constexpr int kFractionDigits = 167;
constexpr int kAllDigits = kIntegerDigits + kFractionDigits;
// The 40 significant bits of a Real6 stand at the top of the extended significand.
constexpr int kExtendedSignificandBits = 64;
constexpr int kReal6SignificandBits = kReal6FractionBits + 1;
constexpr int kUnusedBits = kExtendedSignificandBits - kReal6SignificandBits;

// A fixed-point decimal: digit 0 the most significant, the point after kIntegerDigits.
struct DecimalDigits {
    std::uint8_t digit[kAllDigits];

    // Writes from the units digit leftwards and leaves the digits above alone, so the array must
    // start zeroed.
    void SetInteger(std::uint64_t value) {
        for (int i = kIntegerDigits - 1; value != 0; --i) {
            digit[i] = static_cast<std::uint8_t>(value % 10);
            value /= 10;
        }
    }
    // Runs from the last digit upwards because the carry moves that way: 75 gives 10, so 0 carry
    // 1, then 7 * 2 + 1 = 15.
    void Double() {
        int carry = 0;
        for (int i = kAllDigits - 1; i >= 0; --i) {
            const int v = digit[i] * 2 + carry;
            digit[i] = static_cast<std::uint8_t>(v % 10);
            carry = v / 10;
        }
    }
    // Runs downwards, passing the remainder on as a ten: 5 gives 2, then 10 / 2 = 5 in the first
    // fraction digit.
    void Halve() {
        int remainder = 0;
        for (int i = 0; i < kAllDigits; ++i) {
            const int v = remainder * 10 + digit[i];
            digit[i] = static_cast<std::uint8_t>(v / 2);
            remainder = v % 2;
        }
    }
};

void PutDigits(Real6Text& text, const DecimalDigits& d) {
    // Stops at the units digit, so that a half prints as 0.5.
    int first = 0;
    while (first < kIntegerDigits - 1 && d.digit[first] == 0) ++first;
    for (int i = first; i < kIntegerDigits; ++i) text.Put(static_cast<char>('0' + d.digit[i]));
    int end = kAllDigits;
    while (end > kIntegerDigits && d.digit[end - 1] == 0) --end;
    if (end == kIntegerDigits) return;
    text.Put('.');
    for (int i = kIntegerDigits; i < end; ++i) text.Put(static_cast<char>('0' + d.digit[i]));
}

}  // namespace

// The value is its 40-bit significand times 2^scale.
Real6Text ExactDecimal(Real6 r) {
    Real6Text text{};
    const Extended x = Real6ToExtended(r);
    if (ExponentField(x) == 0) {
        text.Put('0');
        return text;
    }
    if (SignBit(x)) text.Put('-');
    DecimalDigits d{};
    d.SetInteger(x.significand >> kUnusedBits);
    // At most one of the two loops below runs. For 10000 the exponent is 13 and the scale 13 - 39
    // = -26: 26 halvings.
    const int scale = ExponentField(x) - kExtendedExponentBias - kReal6FractionBits;
    for (int i = 0; i < scale; ++i) d.Double();
    for (int i = 0; i > scale; --i) d.Halve();
    PutDigits(text, d);
    return text;
}

Real6Text Real6Hex(Real6 r) {
    Real6Text text{};
    for (const std::uint8_t byte : r.bytes) {
        text.Put(static_cast<char>(HexDigit(byte >> 4)));
        text.Put(static_cast<char>(HexDigit(byte)));
    }
    return text;
}

}  // namespace circle
