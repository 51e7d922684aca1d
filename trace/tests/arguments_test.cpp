// The command line of circle-trace.
#include <gtest/gtest.h>

#include <vector>

#include "trace/arguments.h"

namespace circle {
namespace {

TraceArguments Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "circle-trace");
    return ParseArguments(static_cast<int>(arguments.size()), arguments.data());
}

struct NumberRow {
    const char* text;
    std::int16_t n;
};

class AcceptedNumber : public ::testing::TestWithParam<NumberRow> {};

TEST_P(AcceptedNumber, AsksForATraceOfIt) {
    const TraceArguments parsed = Parse({GetParam().text});
    EXPECT_EQ(parsed.request, TraceRequest::Trace);
    EXPECT_EQ(parsed.n, GetParam().n);
}

INSTANTIATE_TEST_SUITE_P(Decimals, AcceptedNumber,
                         ::testing::Values(NumberRow{"5", 5}, NumberRow{"0", 0}, NumberRow{"-0", 0}, NumberRow{"+7", 7},
                                           NumberRow{"007", 7}, NumberRow{"-5", -5}, NumberRow{"32767", 32767},
                                           NumberRow{"-32768", -32768}));

class UsageError : public ::testing::TestWithParam<std::vector<const char*>> {};

TEST_P(UsageError, IsRefused) { EXPECT_EQ(Parse(GetParam()).request, TraceRequest::Usage); }

INSTANTIATE_TEST_SUITE_P(BadCommandLines, UsageError,
                         ::testing::Values(std::vector<const char*>{}, std::vector<const char*>{""},
                                           std::vector<const char*>{"abc"}, std::vector<const char*>{"5x"},
                                           std::vector<const char*>{"1.5"}, std::vector<const char*>{" 5"},
                                           std::vector<const char*>{"32768"}, std::vector<const char*>{"-32769"},
                                           std::vector<const char*>{"2147483648"}, std::vector<const char*>{"$10"},
                                           std::vector<const char*>{"-"}, std::vector<const char*>{"+"},
                                           std::vector<const char*>{"--bogus"}, std::vector<const char*>{"5", "6"},
                                           std::vector<const char*>{"--help", "5"}));

TEST(Options, HelpAndVersionAreRecognised) {
    EXPECT_EQ(Parse({"--help"}).request, TraceRequest::Help);
    EXPECT_EQ(Parse({"--version"}).request, TraceRequest::Version);
}

}  // namespace
}  // namespace circle
