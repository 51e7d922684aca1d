// The exact decimal and the hexadecimal bytes of six-byte reals.
#include <gtest/gtest.h>

#include <string>

#include "trace/real6_text.h"

namespace circle {
namespace {

// One value with its two expected texts. The bytes stand in memory order, exponent first and sign
// in the top bit of the last: in 8A 00 00 00 00 7A the exponent is 138 - 129 = 9 and the fraction
// 122 / 128, so the value is 1.953125 * 512 = 1000.
struct TextRow {
    Real6 value;
    const char* decimal;
    // Two upper-case digits for each byte in memory order; a zero with other bytes set keeps them
    // here, while its decimal is plain 0.
    const char* hex;
};

// Takes exactly length bytes, so the comparison also fails on a wrong length and needs no
// terminating zero.
std::string AsString(const Real6Text& text) { return std::string(text.bytes, text.length); }

class Real6TextTable : public ::testing::TestWithParam<TextRow> {};

TEST_P(Real6TextTable, GivesTheExactValueAndTheBytes) {
    const TextRow row = GetParam();
    EXPECT_EQ(AsString(ExactDecimal(row.value)), row.decimal);
    EXPECT_EQ(AsString(Real6Hex(row.value)), row.hex);
}

// The rows reach both ends of the exponent: 0x01 gives 2^(1 - 129) = 2^-128, whose 39 fraction
// bits go down to 2^-167, and 0xFF gives a value just under 2^127.
INSTANTIATE_TEST_SUITE_P(
    Values, Real6TextTable,
    ::testing::Values(
        TextRow{{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, "0", "000000000000"},
        // Exponent 0 is zero whatever the other bytes hold.
        TextRow{{{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, "0", "00FFFFFFFFFF"},
        TextRow{{{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}}, "1", "810000000000"},
        TextRow{{{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}}, "-1", "810000000080"},
        TextRow{{{0x80, 0x00, 0x00, 0x00, 0x00, 0x00}}, "0.5", "800000000000"},
        TextRow{{{0x8A, 0x00, 0x00, 0x00, 0x00, 0x7A}}, "1000", "8A000000007A"},
        TextRow{{{0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C}}, "10000", "8E000000401C"},
        TextRow{{{0x8D, 0x00, 0x00, 0x00, 0x40, 0x1C}}, "5000", "8D000000401C"},
        TextRow{{{0x90, 0x00, 0x00, 0x00, 0x00, 0x80}}, "-32768", "900000000080"},
        TextRow{{{0x82, 0x00, 0x00, 0x00, 0x40, 0x1C}}, "2.44140625", "82000000401C"},
        TextRow{{{0x82, 0x00, 0x00, 0x40, 0xF3, 0x2D}}, "2.7179718017578125", "82000040F32D"},
        // The largest trial radius that the search can end on: 1048575 * 625 / 65536.
        TextRow{{{0x8E, 0x00, 0x3C, 0xF6, 0x3F, 0x1C}}, "9999.9904632568359375", "8E003CF63F1C"},
        TextRow{
            {{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}}, "0.1000000000000227373675443232059478759765625", "7DCDCCCCCC4C"},
        TextRow{{{0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}}, "0.33333333333348491578362882137298583984375", "7FABAAAAAA2A"},
        TextRow{{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}, "170141183460314489226776631181521715200", "FFFFFFFFFF7F"},
        TextRow{{{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
                "0.0000000000000000000000000000000000000029387358770557187699218413430556141945466638919302188037"
                "7187926569604314863681793212890625",
                "010000000000"},
        // The longest text: negative, with all 167 fraction digits of 2^-167.
        TextRow{{{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                "-0.0000000000000000000000000000000000000058774717541060920104234982948189473161590248201028072137835"
                "4843399616242228931506697583823928265900349288131110370159149169921875",
                "01FFFFFFFFFF"}));

}  // namespace
}  // namespace circle
