// Extended values as text: WriteReal's table, special values, and the two-decimal
// rounding of every value the search can write.
#include "runtime/number_text/format_real.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/testing/arithmetic_units/arithmetic_units.h"
#include "runtime/testing/exact_extended/exact_extended.h"
#include "runtime/testing/fake_platform/run_state.h"

namespace circle {
namespace {

using testing::BigUnsigned;
using testing::NearestExtended;

constexpr std::uint64_t kTop = kExtendedIntegerBit;

// One call of WriteReal and the exact text it must put; `what` appears in the failure message,
// since an Extended is hard to recognise from its bits.
struct RealRow {
    const char* what;
    Extended value;
    std::int16_t width;
    std::int16_t decimals;
    std::string text;
};

std::vector<RealRow> WriteRealRows() {
    const Extended third = NearestExtended(BigUnsigned(1), BigUnsigned(3));
    // Width 30 would leave room for 22 digits, but 18 is the limit, so the text is 26 characters
    // long and four blanks fill the field. The blank that follows them in the expected text is the
    // sign column.
    const std::string fourBlanks(4, ' ');
    // A "~" in a name marks a number that extended cannot hold exactly, so the row is about the
    // nearest value. Rows with decimals -1 ask for scientific notation, and there the width sets
    // the digit count: width 0 gives the minimum of 2, width 12 gives 4.
    return {
        {"0", {0, 0}, 0, 2, "0.00"},
        {"0.49591064453125", NearestExtended("0.49591064453125"), 0, 2, "0.50"},
        {"9999.9904632568359375", NearestExtended("9999.9904632568359375"), 0, 2, "9999.99"},
        {"0.0095367431640625", NearestExtended("0.0095367431640625"), 0, 2, "0.01"},
        {"78.125", NearestExtended("78.125"), 0, 2, "78.13"},
        {"0.125", NearestExtended("0.125"), 0, 2, "0.13"},
        {"0.375", NearestExtended("0.375"), 0, 3, "0.375"},
        {"2.5", NearestExtended("2.5"), 0, 0, "3"},
        {"-2.5", NearestExtended("-2.5"), 0, 0, "-3"},
        {"~99.999", NearestExtended("99.999"), 0, 2, "100.00"},
        {"~9.995", NearestExtended("9.995"), 0, 2, "10.00"},
        {"~-0.001", NearestExtended("-0.001"), 0, 2, "-0.00"},
        {"-0", {0, 0x8000}, 0, 2, "-0.00"},
        {"~0.000001", NearestExtended("0.000001"), 0, 2, "0.00"},
        {"10000", NearestExtended("10000"), 0, 2, "10000.00"},
        {"-1.5 in 8", NearestExtended("-1.5"), 8, 2, "   -1.50"},
        {"1.5 in 2", NearestExtended("1.5"), 2, 2, "1.50"},
        {"~1/3 with 20 decimals", third, 0, 20, "0.333333333333333333"},
        {"~123456789012345678901", NearestExtended("123456789012345678901"), 0, 2, "123456789012345679000.00"},
        {"~10^36", NearestExtended("1e36"), 0, 2, " 1.00000000000000000E+0036"},
        {"0 scientific", {0, 0}, 0, -1, " 0.0E+0000"},
        {"0.4959... scientific", NearestExtended("0.49591064453125"), 0, -1, " 5.0E-0001"},
        {"0.4959... in 17", NearestExtended("0.49591064453125"), 17, -1, " 4.95910645E-0001"},
        {"0.4959... in 30", NearestExtended("0.49591064453125"), 30, -1, fourBlanks + " 4.95910644531250000E-0001"},
        {"-0.5 scientific", NearestExtended("-0.5"), 0, -1, "-5.0E-0001"},
        {"10000 in 12", NearestExtended("10000"), 12, -1, " 1.000E+0004"},
        {"+inf", {kTop, 0x7FFF}, 0, 2, "INF"},
        {"-inf", {kTop, 0xFFFF}, 0, 2, "-INF"},
        {"NaN", {0xC000000000000000ULL, 0x7FFF}, 0, 2, "NAN"},
        {"negative NaN", {0xC000000000000001ULL, 0xFFFF}, 0, 2, "NAN"},
        {"+inf in 5", {kTop, 0x7FFF}, 5, 2, "  INF"},
        {"pseudo-infinity", {0, 0x7FFF}, 0, 2, "NAN"},
        {"negative pseudo-infinity", {0, 0xFFFF}, 0, 2, "NAN"},
        // more fixed-notation shapes
        {"~0.001 with 5", NearestExtended("0.001"), 0, 5, "0.00100"},
        {"~0.0001234 with 6", NearestExtended("0.0001234"), 0, 6, "0.000123"},
        {"~0.0000005 with 6", NearestExtended("0.0000005"), 0, 6, "0.000001"},
        {"~0.95 with 0", NearestExtended("0.95"), 0, 0, "1"},
        {"~0.4 with 0", NearestExtended("0.4"), 0, 0, "0"},
        {"~999.995", NearestExtended("999.995"), 0, 2, "1000.00"},
        {"1e35 stays fixed", NearestExtended("1e35"), 0, 0, "100000000000000000000000000000000000"},
        {"decimals above 18 give 18", NearestExtended("0.5"), 0, 30, "0.500000000000000000"},
        {"scientific beyond 18 digits gives 18", NearestExtended("2"), 40, -1,
         std::string(14, ' ') + " 2.00000000000000000E+0000"},
    };
}

// Each test on this fixture runs once per arithmetic unit, so the same expected texts bind them
// all.
template <class Unit>
class FormatRealTest : public ::testing::Test {
  protected:
    // The fake platform has to be in place before OpenOutput, since the tests read what was
    // written from fake.standardOutput. Clearing the unit's flags gives each test the same start.
    void SetUp() override {
        ResetRunState();
        Unit::ClearFlags();
        fake.Install();
        AssignName(file, "");
        OpenOutput(file);
    }
    // Flags belong to the unit and not to the fixture, so they would outlive the test that raised
    // them.
    void TearDown() override { Unit::ClearFlags(); }

    // Emptying the capture first lets one open record serve a whole table. The text is read only
    // after FinishStatement has ended the output statement.
    std::string Written(Extended value, std::int16_t width, std::int16_t decimals) {
        fake.standardOutput.clear();
        WriteReal<Unit>(file, Unit::FromBits(value), width, decimals);
        FinishStatement(file);
        return testing::Text(fake.standardOutput);
    }
    // Goes past the file and the width, so `places` reaches FormatReal as given: -5 means five
    // significant digits here, whereas a negative `decimals` in Written leaves the count to the
    // width.
    static std::string Formatted(Extended value, int places) {
        const RealText text = FormatReal<Unit>(Unit::FromBits(value), places);
        return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
    }

    testing::FakePlatform fake;
    TextFile file{};
};

TYPED_TEST_SUITE(FormatRealTest, testing::ArithmeticUnits);

TYPED_TEST(FormatRealTest, WriteRealTable) {
    for (const RealRow& row : WriteRealRows())
        EXPECT_EQ(this->Written(row.value, row.width, row.decimals), row.text) << row.what;
    // Checked once after the table, as a code left by one of the rows would still be standing
    // here.
    EXPECT_EQ(IoStatus, 0);
}

// The premise of the "~9.995" row: its value lies below 9.995, so "10.00" comes from
// rounding the value's 18 digits, not from an exact tie.
TEST(FormatRealData, TheNearestExtendedTo9995LiesBelowIt) {
    // Comparing n / d with 9995 / 1000 is done without division, as n * 1000 < d * 9995. The 18
    // digits of the value round to 999500000000000000; two decimals keep three of them, the
    // following 5 rounds up, and the carry through 999 gives "1" with exponent 1, hence "10.00".
    const testing::ExactValue v = testing::ExactOf(NearestExtended("9.995"));
    BigUnsigned scaled = v.numerator;
    scaled.MultiplySmall(1000);
    BigUnsigned limit = v.denominator;
    limit.MultiplySmall(9995);
    EXPECT_TRUE(scaled < limit);  // and yet its text is "10.00": rounding works on 18 digits
}

// A scaling that overflowed or underflowed on the way would give other digits: FormatReal
// clears the flags once it has its digits, so the text is where such a fault shows.
TYPED_TEST(FormatRealTest, WritesTheEndsOfTheRange) {
    const Extended largest{0xFFFFFFFFFFFFFFFFULL, 0x7FFE};
    const Extended smallest{kTop, 0x0001};
    // Two decimals are asked for, but an exponent of 36 or more switches to scientific notation
    // with 18 digits. Only the leading digits and the exponent are compared.
    const std::string large = this->Formatted(largest, 2);
    EXPECT_EQ(large.substr(0, 14), " 1.18973149535");
    EXPECT_EQ(large.substr(large.size() - 6), "E+4932");
    // Here 2 + (-4932) + 1 digits would be kept, a negative number, so the digit string is emptied
    // without rounding and zeros are written.
    EXPECT_EQ(this->Formatted(smallest, 2), "0.00");
    const std::string small = this->Formatted(smallest, -5);
    EXPECT_EQ(small.substr(small.size() - 6), "E-4932");
    EXPECT_EQ(this->Formatted(Extended{1, 0}, 2), "0.00");  // a denormal counts as zero
}

// Every value the search writes is m * 625/65536 (0 <= m < 2^20); its two-decimal text
// is the exact value rounded to two decimals, ties away from zero.
std::string TwoDecimalsOf(std::uint64_t m) {
    // x * 100 is m * 62500 / 65536, and adding 32768 before the division adds the half. For m =
    // 8192 that is 512032768 / 65536 = 7813, the text "78.13", where the exact value was 7812.5
    // hundredths.
    const std::uint64_t hundredths = (m * 62500 + 32768) / 65536;  // floor(x * 100 + 1/2)
    // Hundredths below 10 need their leading zero: m = 1 gives 1, which must read "0.01" and not
    // "0.1".
    const std::string cents = std::to_string(hundredths % 100);
    return std::to_string(hundredths / 100) + "." + (cents.size() == 1 ? "0" : "") + cents;
}

// The numerator stays below 2^30 for the grid's m and the denominator is a power of two, so the
// nearest extended is the value itself.
Extended GridValue(std::uint64_t m) { return NearestExtended(BigUnsigned(m * 625), BigUnsigned(65536)); }

TYPED_TEST(FormatRealTest, TiesAtTwoDecimalsGoAwayFromZero) {
    // These literals do not depend on TwoDecimalsOf, so a mistake in that helper cannot hide here.
    // The negative row shows that the magnitude is what gets rounded: -78.125 moves away from zero
    // to -78.13.
    const struct {
        const char* decimal;
        const char* text;
    } golden[] = {{"78.125", "78.13"},     {"234.375", "234.38"},   {"390.625", "390.63"},   {"546.875", "546.88"},
                  {"4921.875", "4921.88"}, {"5078.125", "5078.13"}, {"9921.875", "9921.88"}, {"-78.125", "-78.13"}};
    for (const auto& row : golden) EXPECT_EQ(this->Formatted(NearestExtended(row.decimal), 2), row.text);
    // all 64 ties of the grid: m = 8192 * (2t + 1), the value (2t + 1) * 78.125
    for (std::uint64_t odd = 1; odd < 128; odd += 2) {
        // x * 100 reduces to m * 15625 / 16384, which ends in exactly one half only when m is an
        // odd multiple of 8192. The last one, 8192 * 127 = 1040384, is still below 2^20.
        const std::uint64_t m = 8192 * odd;
        ASSERT_EQ(this->Formatted(GridValue(m), 2), TwoDecimalsOf(m)) << m;
    }
}

TYPED_TEST(FormatRealTest, EveryGridValueIsWrittenAsItsExactRounding) {
    using U = TypeParam;
    // The largest product, 1048575 * 625 = 655359375, fits the int32 that FromInt32 takes.
    for (std::uint64_t m = 0; m < (1U << 20); ++m) {
        // m * 625 / 65536 is exact in extended: form it on the unit
        const auto value = U::Divide(U::FromInt32(static_cast<std::int32_t>(m * 625)), U::FromInt32(65536));
        const RealText text = FormatReal<U>(value, 2);
        // ASSERT stops at the first mismatch; with EXPECT, one wrong rule could print up to a
        // million failures.
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(text.bytes), text.length), TwoDecimalsOf(m)) << m;
    }
}

}  // namespace
}  // namespace circle
