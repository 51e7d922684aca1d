// The fuzz targets' references on cases whose answers are known, and against results
// moved off the right one: a reference that passes anything finds nothing.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "runtime/fuzz/arc_tangent_reference.h"
#include "runtime/fuzz/format_real_oracle.h"
#include "runtime/fuzz/number_text_oracle.h"
#include "runtime/fuzz/real6_oracle.h"
#include "runtime/testing/exact_extended.h"
#include "runtime/x87_unit.h"

namespace circle::fuzz {
namespace {

constexpr std::uint64_t kTop = kExtendedIntegerBit;
// The exponent field of 1.0. With kTop as significand, kOneField + n is exactly 2^n.
constexpr std::uint16_t kOneField = 0x3FFF;

TEST(NumberTextOracle, ReadsTheTokensAsTheRulesSay) {
    struct Row {
        std::string text;
        ExpectedRead expected;
    };
    // The braces hold status, value and bytes consumed. In the second row four blanks and two
    // digits make 6, and the junk stays unread. A number outside 32 bits gives 106, while one that
    // fits them but not 16 bits gives 201. A token may have 32 characters: 31 zeros and a 7 read
    // as 7, one more character gives 106. The literal after \x1a is split so that the 5 does not
    // join the escape.
    const Row rows[] = {
        {"5\r\n", {0, 5, 1}},
        {"\t\r\n 42 junk", {0, 42, 6}},
        {"$FFFFFFFF", {0, -1, 9}},
        {"-$80000000", {201, 0, 10}},
        {"32768", {201, 0, 5}},
        {"2147483648", {106, 0, 10}},
        {"\x1a"
         "5",
         {0, 0, 0}},
        {"  ", {0, 0, 2}},
        {"+", {106, 0, 1}},
        {std::string(32, '0') + "12", {106, 0, 32}},
        {std::string(31, '0') + "7", {0, 7, 32}},
    };
    for (const Row& row : rows) {
        const ExpectedRead r = ReadByTheRules(reinterpret_cast<const std::uint8_t*>(row.text.data()), row.text.size());
        EXPECT_EQ(r.status, row.expected.status) << row.text;
        EXPECT_EQ(r.n, row.expected.n) << row.text;
        EXPECT_EQ(r.consumed, row.expected.consumed) << row.text;
    }
}

TEST(Real6Oracle, RoundsTiesAwayFromZeroWithinTheLimits) {
    using Bytes = std::array<std::uint8_t, 6>;
    struct Row {
        Extended x;
        bool tooLarge;
        Bytes bytes;
    };
    // The format keeps 40 significand bits, so bit 23 of the 64 is half a unit and a tie. All ones
    // down to bit 23 carry up to 2, which moves the exponent byte from 0x81 to 0x82. The same
    // carry at kOneField + 126 would need a byte past 0xFF and is too large. The value just below
    // 2^-128 becomes zero although rounding would lift it to 2^-128, so the lower limit applies
    // before rounding.
    const Row rows[] = {
        {{kTop | (1ULL << 23), kOneField}, false, {0x81, 0x01, 0, 0, 0, 0}},  // 1 + 2^-40
        {{kTop | (1ULL << 23), kOneField | 0x8000}, false, {0x81, 0x01, 0, 0, 0, 0x80}},
        {{kTop | ((1ULL << 23) - 1), kOneField}, false, {0x81, 0, 0, 0, 0, 0}},
        {{~0ULL << 23, kOneField}, false, {0x82, 0, 0, 0, 0, 0}},  // 2 - 2^-40
        {{~0ULL, kOneField - 129}, false, {0, 0, 0, 0, 0, 0}},     // below 2^-128
        {{kTop, kOneField - 128}, false, {0x01, 0, 0, 0, 0, 0}},
        {{0xFFFFFFFFFF000000ULL, kOneField + 126}, false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {{0xFFFFFFFFFF800000ULL, kOneField + 126}, true, {}},  // 2^127 - 2^86
        {{kTop, 0x7FFF}, true, {}},
    };
    for (const Row& row : rows) {
        const ExpectedReal6 r = Real6ByTheRules(row.x);
        EXPECT_EQ(r.tooLarge, row.tooLarge);
        // A value that is too large has no bytes to compare.
        if (!row.tooLarge) {
            EXPECT_EQ(r.bytes, row.bytes);
            EXPECT_EQ(r.value, ValueOfReal6(row.bytes));
        }
    }
    // Exponent byte 0x8E is 142, and 142 - 129 = 13. The sign bit sits where the integer bit
    // belongs, so 0x1C becomes 0x9C and the significand starts 0x9C40: 40000 / 32768 * 8192 =
    // 10000.
    EXPECT_EQ(ValueOfReal6({0x8E, 0, 0, 0, 0x40, 0x1C}), (Extended{0x9C40000000000000ULL, kOneField + 13}));  // 10000
}

TEST(FormatRealOracle, WritesTheTextsOfTheRules) {
    using testing::NearestExtended;
    struct Row {
        Extended x;
        std::int16_t width;
        std::int16_t decimals;
        const char* text;
    };
    // Decimals of -1 select the exponent form, whose digits fill the width: 12 leaves three after
    // the point, 17 leaves eight. Fixed form keeps 18 significant digits and fills up with zeros,
    // as in the fourth row, and 1e36 goes over to the exponent form even with 2 decimals.
    const Row rows[] = {
        {NearestExtended("78.125"), 0, 2, "78.13"},
        {NearestExtended("9.995"), 0, 2, "10.00"},
        {NearestExtended("-0.001"), 0, 2, "-0.00"},
        {NearestExtended("123456789012345678901"), 0, 2, "123456789012345679000.00"},
        {NearestExtended("1e36"), 0, 2, " 1.00000000000000000E+0036"},
        {NearestExtended("0.49591064453125"), 17, -1, " 4.95910645E-0001"},
        {NearestExtended("10000"), 12, -1, " 1.000E+0004"},
        {NearestExtended("-1.5"), 8, 2, "   -1.50"},
        {{0xFFFFFFFFFFFFFFFFULL, 0x7FFE}, 12, -1, " 1.190E+4932"},
        {{kTop, 0x0001}, 12, -1, " 3.362E-4932"},
        {{0, 0x7FFF}, 0, 2, "NAN"},
        {{kTop, 0xFFFF}, 0, 2, "-INF"},
    };
    for (const Row& row : rows) {
        std::string fault;
        EXPECT_EQ(WriteRealByTheRules(row.x, row.width, row.decimals, &fault), row.text) << row.text;
        // A matching text is not enough: the oracle must also have reported no fault.
        EXPECT_EQ(fault, "");
    }
}

#if CIRCLE_HAVE_X87
// The bounds hold the x87's own partial arctangent, within one unit of the exact angle,
// and shut out a result two units off it.
TEST(ArcTangentReference, BoundsHoldTheAngleAndNoMore) {
    // The control word governs the x87's rounding and precision, so it is loaded before any result
    // is computed.
    X87Unit::LoadControlWord(0x1332);
    // Each pair is y, then x, as the 1 / 3 row shows. Their signs choose the quadrant, so 1 and -1
    // give 3 pi / 4 and not -pi / 4.
    const Extended pairs[][2] = {
        {{kTop, kOneField}, {kTop, kOneField}},                       // 1, 1: pi/4
        {{kTop, kOneField}, {0xC000000000000000ULL, kOneField + 1}},  // 1 / 3
        {{0xAAAAAAAAAAAAAAABULL, kOneField - 2}, {kTop, kOneField}},
        {{kTop, kOneField - 100}, {kTop, kOneField}},          // a tiny ratio
        {{kTop, 0x0001}, {kTop, 0x7FFE}},                      // a denormal angle
        {{kTop, kOneField}, {kTop, kOneField | 0x8000}},       // 3 pi / 4
        {{kTop, kOneField | 0x8000}, {kTop, kOneField - 70}},  // near -pi/2
        {{kTop, kOneField}, {kTop, 0xBFFF - 90}},              // near pi
        {{0x1234, 0}, {kTop | 5, kOneField}},
    };
    for (const auto& pair : pairs) {
        const Extended r =
            X87Unit::ToBits(X87Unit::PartialArcTangent(X87Unit::FromBits(pair[0]), X87Unit::FromBits(pair[1])));
        const AngleBounds bounds = AngleOf(pair[0], pair[1]);
        // Magnitudes are compared as integers, one step per unit in the last place, with the sign
        // checked separately.
        const auto at = MagnitudeOrdinal(r);
        EXPECT_EQ(bounds.negative, SignBit(r));
        EXPECT_LE(bounds.lowest, at);
        EXPECT_GE(bounds.highest, at);
        EXPECT_LE(bounds.highest - bounds.lowest, 2U);
        // Together with the next check this keeps the bounds within one unit of the result: for a
        // result at 100, lowest is 99 or 100 and highest 100 or 101.
        EXPECT_GT(at + 2, bounds.highest);
        // Below 2 there is no magnitude two units further down to shut out.
        if (at >= 2) {
            EXPECT_LT(at - 2, bounds.lowest);
        }
    }
}
#endif

}  // namespace
}  // namespace circle::fuzz
