// A case's DETAIL: each difference said once, in order, its texts as C string literals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "trace/verdict.h"

namespace circle {
namespace {

// Both texts must fit the arrays of CircleRunOutput and count in 16 bits, since the copies go by
// the texts' own lengths. A null circleOut leaves outPresent false and outLength 0, which stands
// for a run without circle.out.
CircleRunOutput CircleOf(int status, const std::string& out, const char* circleOut) {
    CircleRunOutput o{};
    o.status = status;
    std::memcpy(o.stdoutBytes, out.data(), out.size());
    o.stdoutLength = static_cast<std::uint16_t>(out.size());
    o.outPresent = circleOut != nullptr;
    if (circleOut != nullptr) {
        o.outLength = static_cast<std::uint16_t>(std::strlen(circleOut));
        std::memcpy(o.outBytes, circleOut, o.outLength);
    }
    return o;
}

struct VerdictRow {
    const char* name;
    std::uint32_t status;
    int signal;
    std::string out;
    const char* circleOut;
    const char* errorLine;
    std::string detail;  // empty: passes
    // GoogleTest finds this by argument-dependent lookup and prints a failing row by its name
    // instead of a dump of its bytes.
    friend void PrintTo(const VerdictRow& row, std::ostream* os) { *os << row.name; }
};

class Detail : public ::testing::TestWithParam<VerdictRow> {};

TEST_P(Detail, SaysWhatDiffers) {
    const VerdictRow& row = GetParam();
    // Each row is held to this one reference: status 0, six bytes of stdout and six of circle.out.
    const CircleRunOutput circle = CircleOf(0, "5\r\n5\r\n", "2.72\r\n");
    Observed seen{};
    seen.status = row.status;
    seen.signal = row.signal;
    // seen only borrows the bytes of row, which has to outlive it.
    seen.stdoutBytes = reinterpret_cast<const std::uint8_t*>(row.out.data());
    seen.stdoutKept = seen.stdoutLength = static_cast<std::uint32_t>(row.out.size());
    seen.outPresent = row.circleOut != nullptr;
    if (row.circleOut != nullptr) {
        seen.outBytes = reinterpret_cast<const std::uint8_t*>(row.circleOut);
        seen.outKept = seen.outLength = static_cast<std::uint32_t>(std::strlen(row.circleOut));
    }
    if (row.errorLine != nullptr) {
        seen.errorLine = reinterpret_cast<const std::uint8_t*>(row.errorLine);
        seen.errorLineLength = static_cast<std::uint32_t>(std::strlen(row.errorLine));
    }
    ReportLine detail{};
    // An empty detail in the row doubles as the expected verdict, so the return value and the text
    // are checked to agree.
    EXPECT_EQ(PutDifferences(detail, seen, circle), row.detail.empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(detail.bytes), detail.length), row.detail);
}

// In Bytes the fifth byte is a tab where the reference has CR, so the difference is at byte 4 and
// the four bytes left stand against two. In Longer the 21 bytes begin with the reference's 6,
// leaving 15, under the limit of 16, against none.
INSTANTIATE_TEST_SUITE_P(
    Differences, Detail,
    ::testing::Values(
        VerdictRow{"Same", 0, 0, "5\r\n5\r\n", "2.72\r\n", "ignored when it passes", ""},
        VerdictRow{"WindowsCode", 0xC0000005u, 0, "5\r\n5\r\n", "2.72\r\n", nullptr, "status 0xC0000005 != 0"},
        VerdictRow{
            "Signal", 0, 6, "", nullptr, "abort",
            "ended by signal 6; circle.out missing; stdout at byte 0: \"\" != \"5\\r\\n5\\r\\n\"; stderr \"abort\""},
        VerdictRow{"Bytes", 0, 0, std::string("5\r\n5\t\"\\\x01", 8), "2.72\n", nullptr,
                   "circle.out \"2.72\\n\" != \"2.72\\r\\n\"; stdout at byte 4: \"\\t\\\"\\\\\\x01\" != \"\\r\\n\""},
        VerdictRow{"Longer", 0, 0, "5\r\n5\r\n5\r\n5\r\n5\r\n5\r\n5\r\n", "2.72\r\n", nullptr,
                   "stdout at byte 6: \"5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\\r\\n\" != \"\""}),
    [](const ::testing::TestParamInfo<VerdictRow>& row) { return std::string(row.param.name); });

// seen has no circle.out and a null stdout pointer, yet neither is reported: a time-out skips the
// comparisons.
TEST(Detail, ATimeOutSaysOnlyThat) {
    const CircleRunOutput circle = CircleOf(0, "5\r\n", "2.72\r\n");
    Observed seen{};
    seen.timedOut = true;
    seen.timeoutSeconds = 7;
    ReportLine detail{};
    EXPECT_FALSE(PutDifferences(detail, seen, circle));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(detail.bytes), detail.length), "timed out after 7 s");
}

}  // namespace
}  // namespace circle
