// Extended values as text: fixed notation with a number of decimals, or scientific
// notation with a number of significant digits.
#pragma once

#include <algorithm>
#include <cstdint>

#include "runtime/arithmetic/scale_by_power_of_ten.h"
#include "runtime/extended/extended.h"
#include "runtime/text_file/fixed_text.h"
#include "runtime/text_file/text_file.h"
#include "runtime/text_file/text_output.h"

namespace circle {

inline constexpr int kDigitCount = 18;
inline constexpr int kMaxPlaces = 18;
inline constexpr int kFixedExponentLimit = 36;  // from 10^36 on, scientific notation
inline constexpr std::uint16_t kRealTextSize = 56;
// 19728 / 65536 estimates log10(2), from below.
inline constexpr std::int32_t kLog10Of2Scaled = 19728;
inline constexpr int kLog10Shift = 16;
inline constexpr Extended kTenToEighteen{0xDE0B6B3A76400000ULL, 0x403A};

using RealText = FixedText<kRealTextSize>;

// The 18-digit decimal string of a value, d0 most significant, with its decimal
// exponent E: the value is d0.d1...d17 * 10^E. Positions past `count` read as "0".
struct DigitString {
    std::uint8_t digits[kDigitCount];
    int count;
    int exponent;

    std::uint8_t At(int i) const { return static_cast<std::uint8_t>('0' + (i < count ? digits[i] : 0)); }

    // Keeps p digits, rounding up when digit p is 5 or more; a carry out of d0 leaves "1".
    void RoundAt(int p) {
        if (p < 0) {
            count = 0;
            return;
        }
        if (p >= kDigitCount) return;
        const bool up = p < count && digits[p] >= 5;
        count = std::min(count, p);
        if (!up) return;
        while (count > 0 && digits[count - 1] == 9) --count;
        if (count == 0) {
            digits[0] = 1;
            count = 1;
            ++exponent;
        } else {
            ++digits[count - 1];
        }
    }
};

template <class Unit>
DigitString DecimalDigits(Extended magnitude) {
    DigitString s{{}, kDigitCount, 0};
    const std::int32_t e = static_cast<std::int32_t>(ExponentField(magnitude)) - kExtendedExponentBias;
    s.exponent = (e * kLog10Of2Scaled) >> kLog10Shift;
    auto y = Unit::RoundToInteger(ScaleByPowerOfTen<Unit>(Unit::FromBits(magnitude), kDigitCount - 1 - s.exponent));
    if (Unit::Compare(y, Unit::FromBits(kTenToEighteen)) != Ordering::Less) {
        y = Unit::RoundToInteger(Unit::Divide(y, Unit::FromInt32(10)));
        ++s.exponent;
    }
    auto value = static_cast<std::uint64_t>(Unit::ToInt64(y));
    for (int i = kDigitCount - 1; i >= 0; --i) {
        s.digits[i] = static_cast<std::uint8_t>(value % 10);
        value /= 10;
    }
    return s;
}

inline void PutFixed(RealText& text, const DigitString& s, bool negative, int places) {
    if (negative) text.Put('-');
    int next = 0;
    if (s.exponent < 0) {
        text.Put('0');
    } else {
        for (; next <= s.exponent; ++next) text.Put(s.At(next));
    }
    if (places <= 0) return;
    text.Put('.');
    const int zeros = s.exponent < -1 ? std::min(places, -s.exponent - 1) : 0;
    for (int i = 0; i < zeros; ++i) text.Put('0');
    for (int i = zeros; i < places; ++i) text.Put(s.At(next++));
}

inline void PutScientific(RealText& text, const DigitString& s, bool negative, int places) {
    text.Put(negative ? '-' : ' ');
    text.Put(s.At(0));
    if (places != -1) {
        text.Put('.');
        for (int i = 1; i < -places; ++i) text.Put(s.At(i));
    }
    text.Put('E');
    text.Put(s.exponent >= 0 ? '+' : '-');
    int magnitude = s.exponent < 0 ? -s.exponent : s.exponent;
    for (int divisor = 1000; divisor > 0; divisor /= 10) {
        text.Put(static_cast<std::uint8_t>('0' + magnitude / divisor % 10));
    }
}

// places >= 0: fixed notation with that many decimals ("0.50", "-0.00", "78.13");
// places < 0: scientific with -places significant digits (" 5.0E-0001"). Infinities
// give "INF" or "-INF", NaNs "NAN". Raises no fault: the unit's flags are cleared.
template <class Unit>
RealText FormatReal(typename Unit::Value x, int places) {
    RealText text{};
    places = std::clamp(places, -kMaxPlaces, kMaxPlaces);
    const Extended bits = Unit::ToBits(x);
    const bool negative = SignBit(bits);
    if (ExponentField(bits) == kExtendedMaxExponent) {
        // Only the integer bit alone makes an infinity: a pseudo-infinity, without it, is
        // written as the NaN it is to the unit.
        if (bits.significand == kExtendedIntegerBit)
            text.Put(negative ? "-INF" : "INF");
        else
            text.Put("NAN");
        return text;
    }
    DigitString s{{}, 0, 0};
    if (ExponentField(bits) != 0) s = DecimalDigits<Unit>(Magnitude(bits));
    Unit::ClearFlags();
    if (places >= 0 && s.exponent >= kFixedExponentLimit) places = -kMaxPlaces;
    s.RoundAt(places < 0 ? -places : places + s.exponent + 1);
    if (places >= 0)
        PutFixed(text, s, negative, places);
    else
        PutScientific(text, s, negative, places);
    return text;
}

// The value in a field of width, with decimals; negative decimals ask for scientific
// notation with as many digits as the width leaves (at least 2).
template <class Unit>
void WriteReal(TextFile& file, typename Unit::Value value, std::int16_t width, std::int16_t decimals) {
    const int places = decimals >= 0 ? decimals : std::min(8 - int{width}, -2);
    const RealText text = FormatReal<Unit>(value, places);
    if (width > static_cast<int>(text.length)) PutSpaces(file, static_cast<std::uint16_t>(width - text.length));
    PutBytes(file, text.bytes, text.length);
}

}  // namespace circle
