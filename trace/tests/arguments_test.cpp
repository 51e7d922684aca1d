// The command line of circle-trace.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "trace/arguments.h"

namespace circle {
namespace {

// Puts the program name at index 0, where argv has it, so the rows list only what a user types. An
// empty list thus becomes an argc of 1, not 0.
TraceArguments Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "circle-trace");
    return ParseArguments(static_cast<int>(arguments.size()), arguments.data());
}

// A text and the 16-bit value it must give. Hexadecimal is read as 32 bits first: $FFFFFFFF has
// all of them set and so is -1, which fits, and -$8000 is -32768, the lowest n.
struct NumberRow {
    const char* text;
    std::int16_t n;
};

// The empty text is still an argument and gives 0, unlike an empty command line, which is a usage
// error. The \x1A row keeps its 5 in a separate literal because a hexadecimal escape would take
// the digit in as its own; the expected 0 shows that the 5 after that byte is not read.
class AcceptedNumber : public ::testing::TestWithParam<NumberRow> {};

TEST_P(AcceptedNumber, AsksForATraceOfIt) {
    const TraceArguments parsed = Parse({GetParam().text});
    EXPECT_EQ(parsed.request, TraceRequest::Trace);
    EXPECT_EQ(parsed.n, GetParam().n);
}

// Every form circle.in takes: blanks and line ends around the token, a sign, "$" and
// hexadecimal digits, and what follows the token unread.
INSTANTIATE_TEST_SUITE_P(AsCircleInHoldsIt, AcceptedNumber,
                         ::testing::Values(NumberRow{"5", 5}, NumberRow{"0", 0}, NumberRow{"-0", 0}, NumberRow{"+7", 7},
                                           NumberRow{"007", 7}, NumberRow{"-5", -5}, NumberRow{"32767", 32767},
                                           NumberRow{"-32768", -32768}, NumberRow{" 5", 5}, NumberRow{"5\r\n", 5},
                                           NumberRow{"\t 12 \n", 12}, NumberRow{"$1F", 31}, NumberRow{"$ff", 255},
                                           NumberRow{"-$10", -16}, NumberRow{"$FFFFFFFF", -1},
                                           NumberRow{"-$8000", -32768}, NumberRow{"5 junk", 5}, NumberRow{"", 0},
                                           NumberRow{"\x1A"
                                                     "5",
                                                     0}));

// A text and the reason for its refusal. $FFFF is 65535, a valid 32-bit number above 32767, so it
// is out of range, while $100000000 needs a 33rd bit and is not an integer. The long row of zeros
// is refused although its digits amount to 5, where the accepted 007 shows that leading zeros
// alone are no fault.
struct RefusedRow {
    const char* text;
    NumberVerdict verdict;
};

class RefusedNumber : public ::testing::TestWithParam<RefusedRow> {};

// The request alone would not tell the two refusals apart, so the verdict is compared as well.
TEST_P(RefusedNumber, SaysWhy) {
    const TraceArguments parsed = Parse({GetParam().text});
    EXPECT_EQ(parsed.request, TraceRequest::RefusedNumber);
    EXPECT_EQ(parsed.refusal.verdict, GetParam().verdict);
}

// Not an integer where circle ends with 106, outside the range where it ends with 201: a
// number beyond 32 bits is not an integer, a 32-bit one beyond 16 is out of range.
INSTANTIATE_TEST_SUITE_P(
    AsCircleRefusesIt, RefusedNumber,
    ::testing::Values(RefusedRow{"abc", NumberVerdict::NotAnInteger}, RefusedRow{"5x", NumberVerdict::NotAnInteger},
                      RefusedRow{"1.5", NumberVerdict::NotAnInteger}, RefusedRow{"-", NumberVerdict::NotAnInteger},
                      RefusedRow{"+", NumberVerdict::NotAnInteger}, RefusedRow{"$", NumberVerdict::NotAnInteger},
                      RefusedRow{"2147483648", NumberVerdict::NotAnInteger},
                      RefusedRow{"$100000000", NumberVerdict::NotAnInteger},
                      RefusedRow{"000000000000000000000000000000005", NumberVerdict::NotAnInteger},
                      RefusedRow{"32768", NumberVerdict::OutOfRange}, RefusedRow{"-32769", NumberVerdict::OutOfRange},
                      RefusedRow{"$FFFF", NumberVerdict::OutOfRange},
                      RefusedRow{"2147483647", NumberVerdict::OutOfRange}));

// The refused value has to be kept wider than n: 40000 does not fit 16 bits and would turn into
// -25536. The blank and the line end around it are dropped as for an accepted number.
TEST(RefusedNumber, KeepsTheValueOutOfRange) { EXPECT_EQ(Parse({" 40000\r\n"}).refusal.value, 40000); }

// Each parameter is a whole command line without the program name.
class UsageError : public ::testing::TestWithParam<std::vector<const char*>> {};

TEST_P(UsageError, IsRefused) { EXPECT_EQ(Parse(GetParam()).request, TraceRequest::Usage); }

// These lines have no N, one argument too many or an unknown option. After --svg a lone --help is
// not a request for help, and --help itself takes no operand.
INSTANTIATE_TEST_SUITE_P(BadCommandLines, UsageError,
                         ::testing::Values(std::vector<const char*>{}, std::vector<const char*>{"--bogus"},
                                           std::vector<const char*>{"5", "6"}, std::vector<const char*>{"--help", "5"},
                                           std::vector<const char*>{"--svg"},
                                           std::vector<const char*>{"--svg", "--help"},
                                           std::vector<const char*>{"--svg", "5", "6"}));

// --svg changes what is asked for, not how N is read: $1F is 16 + 15 = 31 with the blank and line
// end dropped, and 40000 is refused just as it is without the option.
TEST(Options, SvgAsksForThePictureOfN) {
    const TraceArguments parsed = Parse({"--svg", " $1F\r\n"});
    EXPECT_EQ(parsed.request, TraceRequest::Picture);
    EXPECT_EQ(parsed.n, 31);
    EXPECT_EQ(Parse({"--svg", "40000"}).request, TraceRequest::RefusedNumber);
}

// "--" ends the options: what follows it is N, read as circle reads circle.in, even a
// text that looks like an option.
struct EndOfOptionsRow {
    std::vector<const char*> arguments;
    TraceRequest request;
    std::int16_t n;
    // GoogleTest finds this by argument-dependent lookup and prints the quoted arguments when a
    // row fails, in place of the struct's raw bytes.
    friend void PrintTo(const EndOfOptionsRow& row, std::ostream* out) {
        for (const char* argument : row.arguments) *out << '"' << argument << "\" ";
    }
};

class EndOfOptions : public ::testing::TestWithParam<EndOfOptionsRow> {};

TEST_P(EndOfOptions, MakesTheNextArgumentN) {
    const TraceArguments parsed = Parse(GetParam().arguments);
    EXPECT_EQ(parsed.request, GetParam().request);
    // A refused number leaves n unchecked, so the 0 in such a row is only a filler. The usage rows
    // are compared, so there n has to be 0.
    if (parsed.request != TraceRequest::RefusedNumber) {
        EXPECT_EQ(parsed.n, GetParam().n);
    }
}

// After "--" the text --help is a number that fails to parse, not a request for help, and $C is
// 12. The marker does not count as N: alone it is a usage error, and so are two arguments after
// it. It may also follow --svg, which keeps its effect.
INSTANTIATE_TEST_SUITE_P(BeforeN, EndOfOptions,
                         ::testing::Values(EndOfOptionsRow{{"--", "5"}, TraceRequest::Trace, 5},
                                           EndOfOptionsRow{{"--", "-5"}, TraceRequest::Trace, -5},
                                           EndOfOptionsRow{{"--", "$C"}, TraceRequest::Trace, 12},
                                           EndOfOptionsRow{{"--svg", "--", "5"}, TraceRequest::Picture, 5},
                                           EndOfOptionsRow{{"--", "--help"}, TraceRequest::RefusedNumber, 0},
                                           EndOfOptionsRow{{"--", "5", "6"}, TraceRequest::Usage, 0},
                                           EndOfOptionsRow{{"--"}, TraceRequest::Usage, 0}));

// Each option is given alone here, since --help with an operand is among the usage errors above.
TEST(Options, HelpAndVersionAreRecognised) {
    EXPECT_EQ(Parse({"--help"}).request, TraceRequest::Help);
    EXPECT_EQ(Parse({"--version"}).request, TraceRequest::Version);
}

}  // namespace
}  // namespace circle
