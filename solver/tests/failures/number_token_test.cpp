// The first token of circle.in through the real executable: what it reads as n, and the
// malformed tokens (106) and values outside the 16-bit range (201) that end the run.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "solver/tests/failures/circle_process.h"

namespace circle::process {
namespace {

constexpr char kPreviousResult[] = "previous result\r\n";
constexpr char kInvalidNumber[] = "Runtime error 106 at 0000:0059.\r\n";
constexpr char kOutOfRange[] = "Runtime error 201 at 0000:004C.\r\n";

struct TokenCase {
    std::string text;
    std::optional<int> n;  // the value read, when the run goes on
    const char* message;   // otherwise the message it ends with
    int status;
};

TokenCase Reads(std::string text, int n) { return {std::move(text), n, "", 0}; }
TokenCase Malformed(std::string text) { return {std::move(text), std::nullopt, kInvalidNumber, 106}; }
TokenCase OutOfRange(std::string text) { return {std::move(text), std::nullopt, kOutOfRange, 201}; }

void PrintTo(const TokenCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

const std::string kZeros32(32, '0');

const TokenCase kTokens[] = {
    Reads("5\r\n", 5),
    Reads("5", 5),
    Reads("  -7", -7),
    Reads("\t\r\n 42 junk", 42),
    Reads("  7  9", 7),
    Reads("+12", 12),
    Reads("00012", 12),
    Reads("$C", 12),
    Reads("$10", 16),
    Reads("$ff", 255),
    Reads("-$10", -16),
    Reads("$FFFFFFFF", -1),
    Reads("-0", 0),
    Reads("", 0),
    Reads("  \r\n\r\n", 0),
    Reads("\x1A"
          "5",
          0),
    Reads("5\x1A", 5),
    Reads(std::string("\0"
                      "5",
                      2),
          5),
    Reads(std::string(31, '0') + "7", 7),
    Reads(kZeros32 + " 12", 0),
    Reads("-32768", -32768),
    Reads("32767", 32767),
    Malformed("$100000000"),
    Malformed("2147483648"),
    Malformed("42junk"),
    Malformed("3.0"),
    Malformed("1e3"),
    Malformed("0x10"),
    Malformed("1,2"),
    Malformed("+-5"),
    Malformed("+"),
    Malformed("-"),
    Malformed("$"),
    Malformed("-$"),
    Malformed("5x"),
    Malformed("\xEF\xBB\xBF"
              "5"),
    Malformed("\x80"),
    Malformed(kZeros32 + "12"),  // fills the 32-byte token and goes on
    OutOfRange("2147483647"),
    OutOfRange("-2147483648"),
    OutOfRange("32768"),
    OutOfRange("-32769"),
    OutOfRange("40000"),
    OutOfRange("$FFFF"),
};

struct TokenRun {
    Outcome outcome;
    std::optional<std::string> out;
};

TokenRun RunOn(const std::string& text, bool previousResult) {
    ScratchDirectory dir;
    WriteFile(dir / "circle.in", text);
    if (previousResult) WriteFile(dir / "circle.out", kPreviousResult);
    TokenRun run{RunCircle(dir.path()), std::nullopt};
    run.out = ReadFile(dir / "circle.out");
    return run;
}

// Whether the trace consists of lines that all hold n.
bool TraceHolds(const std::string& trace, int n) {
    const std::string line = std::to_string(n) + "\r\n";
    if (trace.size() % line.size() != 0) return false;
    for (std::size_t at = 0; at < trace.size(); at += line.size())
        if (trace.compare(at, line.size(), line) != 0) return false;
    return true;
}

class NumberToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NumberToken, EndsAsTheTokenDemands) {
    const TokenCase& c = GetParam();
    const TokenRun run = RunOn(c.text, true);
    ASSERT_TRUE(run.outcome.exited);
    EXPECT_EQ(run.outcome.status, c.status);
    EXPECT_EQ(run.outcome.stderrBytes, "");
    if (!c.n) {
        // Nothing has been traced and circle.out is left as it was.
        EXPECT_EQ(run.outcome.stdoutBytes, c.message);
        EXPECT_EQ(run.out, kPreviousResult);
        return;
    }
    // The run is the one on n written in plain decimal.
    EXPECT_TRUE(TraceHolds(run.outcome.stdoutBytes, *c.n)) << run.outcome.stdoutBytes;
    const TokenRun plain = RunOn(std::to_string(*c.n), false);
    EXPECT_EQ(plain.outcome.status, 0);
    EXPECT_EQ(run.outcome.stdoutBytes, plain.outcome.stdoutBytes);
    ASSERT_TRUE(plain.out.has_value());
    EXPECT_EQ(run.out, plain.out);
}

INSTANTIATE_TEST_SUITE_P(FirstToken, NumberToken, ::testing::ValuesIn(kTokens));

// Ends of the range whose results are known: every n <= 0 gives 0.00 after 20 trace
// lines, and n = 32767 exceeds every trial diameter, so it is never traced.
TEST(NumberToken, RangeEndsGiveTheirKnownResults) {
    const TokenRun lowest = RunOn("-32768", false);
    EXPECT_EQ(lowest.outcome.status, 0);
    std::string trace;
    for (int i = 0; i < 20; ++i) trace += "-32768\r\n";
    EXPECT_EQ(lowest.outcome.stdoutBytes, trace);
    EXPECT_EQ(lowest.out, "0.00\r\n");
    const TokenRun highest = RunOn("32767", false);
    EXPECT_EQ(highest.outcome.status, 0);
    EXPECT_EQ(highest.outcome.stdoutBytes, "");
    EXPECT_EQ(highest.out, "9999.99\r\n");
}

}  // namespace
}  // namespace circle::process
