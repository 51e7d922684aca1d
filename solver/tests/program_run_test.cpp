// The whole program run in-process on the in-memory platform.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/testing/fake_platform.h"
#include "runtime/testing/run_state.h"
#include "solver/program.h"

namespace circle {
namespace {

using testing::FakePlatform;
using testing::Text;

struct RunResult {
    std::uint8_t status;
    std::string trace;    // what reached standard output through StdOutput
    std::string message;  // what was written straight to it
    std::optional<std::string> output;
};

RunResult RunWith(FakePlatform& fake) {
    ResetRunState();
    fake.Install();
    const std::uint8_t status = fake.Run([] { RunProgram(); });
    const auto out = fake.files.find("circle.out");
    return {status, Text(fake.standardOutput), Text(fake.directBytes),
            out == fake.files.end() ? std::nullopt : std::optional<std::string>(Text(out->second.bytes))};
}

RunResult RunWithInput(const std::string& input, std::vector<std::string> environment = {}) {
    FakePlatform fake;
    fake.environment = std::move(environment);
    fake.files["circle.in"].bytes.assign(input.begin(), input.end());
    return RunWith(fake);
}

std::string Lines(const std::string& line, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += line + "\r\n";
    return lines;
}

template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

struct TableRow {
    int n;
    const char* result;
    int traceLines;
    friend void PrintTo(const TableRow& row, std::ostream* out) { *out << "n = " << row.n; }
};

// Each row on the x87 unit and on the software unit ("87=N"), whose stack floor is 230.
class RadiusTable : public ::testing::TestWithParam<std::tuple<TableRow, bool>> {};

TEST_P(RadiusTable, WritesTheRadiusAndOneTraceLinePerEvaluation) {
    const auto [row, software] = GetParam();
    const RunResult run =
        RunWithInput(std::to_string(row.n), software ? std::vector<std::string>{"87=N"} : std::vector<std::string>{});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::string(row.result) + "\r\n");
    EXPECT_EQ(run.trace, Lines(std::to_string(row.n), row.traceLines));
    EXPECT_EQ(run.message, "");
}

std::string NameOfN(const ::testing::TestParamInfo<std::tuple<TableRow, bool>>& info) {
    const int n = std::get<0>(info.param).n;
    return (n < 0 ? "n_minus_" + std::to_string(-n) : "n_" + std::to_string(n)) +
           (std::get<1>(info.param) ? "_software" : "_x87");
}

INSTANTIATE_TEST_SUITE_P(
    KnownRadii, RadiusTable,
    ::testing::Combine(::testing::Values(TableRow{-5, "0.00", 20}, TableRow{0, "0.00", 20}, TableRow{1, "0.50", 17},
                                         TableRow{2, "0.99", 17}, TableRow{3, "1.50", 15}, TableRow{4, "2.00", 17},
                                         TableRow{5, "2.72", 19}, TableRow{10, "9.03", 19}, TableRow{20, "33.70", 20},
                                         TableRow{100, "804.40", 20}, TableRow{353, "9949.46", 20},
                                         TableRow{354, "9999.99", 20}, TableRow{9999, "9999.99", 20},
                                         TableRow{20000, "9999.99", 0}, TableRow{32767, "9999.99", 0},
                                         TableRow{-32768, "0.00", 20}),
                       ::testing::Bool()),
    NameOfN);

// Texts of "circle.in" that the program reads as a given n: the run is the one of n's
// plain decimal text.
struct AcceptedInput {
    const char* name;
    std::string text;
    int n;
    friend void PrintTo(const AcceptedInput& row, std::ostream* out) { *out << row.name; }
};

class AcceptedInputs : public ::testing::TestWithParam<AcceptedInput> {};

TEST_P(AcceptedInputs, RunAsTheNumberTheyHold) {
    const AcceptedInput& row = GetParam();
    const RunResult run = RunWithInput(row.text);
    const RunResult plain = RunWithInput(std::to_string(row.n));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.trace, plain.trace);
    EXPECT_EQ(run.output, plain.output);
    EXPECT_EQ(run.message, "");
}

INSTANTIATE_TEST_SUITE_P(
    CircleIn, AcceptedInputs,
    ::testing::Values(AcceptedInput{"line_end", "5\r\n", 5}, AcceptedInput{"blanks_then_two_numbers", "  7  9", 7},
                      AcceptedInput{"plus_sign", "+12", 12}, AcceptedInput{"hexadecimal", "$C", 12},
                      AcceptedInput{"hexadecimal_all_ones", "$FFFFFFFF", -1}, AcceptedInput{"lowest", "-32768", -32768},
                      AcceptedInput{"highest", "32767", 32767}, AcceptedInput{"leading_zeros", "00012", 12},
                      AcceptedInput{"after_line_ends", "\r\n\r\n\t 3 \x1A", 3}),
    RowName<AcceptedInput>);

TEST(ProgramRun, AllOnesInHexadecimalIsMinusOne) {
    const RunResult run = RunWithInput("$FFFFFFFF");
    EXPECT_EQ(run.output, "0.00\r\n");
    EXPECT_EQ(run.trace, Lines("-1", 20));
}

TEST(ProgramRun, AnEmptyFileIsZero) {
    for (const std::string text : {"", "   \r\n",
                                   "\x1A"
                                   "5"}) {
        const RunResult run = RunWithInput(text);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.trace, Lines("0", 20));
        EXPECT_EQ(run.output, "0.00\r\n");
    }
}

// Texts the run stops at, before any trace line and without touching "circle.out".
struct RejectedInput {
    const char* name;
    std::optional<std::string> text;  // none: there is no "circle.in"
    std::uint8_t status;
    const char* message;
    friend void PrintTo(const RejectedInput& row, std::ostream* out) { *out << row.name; }
};

class RejectedInputs : public ::testing::TestWithParam<RejectedInput> {};

TEST_P(RejectedInputs, EndTheRunBeforeTheSearch) {
    const RejectedInput& row = GetParam();
    FakePlatform fake;
    if (row.text) fake.files["circle.in"].bytes.assign(row.text->begin(), row.text->end());
    const RunResult run = RunWith(fake);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.message, row.message);
    EXPECT_EQ(run.trace, "");
    EXPECT_EQ(run.output, std::nullopt);
    EXPECT_TRUE(fake.openHandles().empty());
}

constexpr char kRange[] = "Runtime error 201 at 0000:004C.\r\n";
constexpr char kNotANumber[] = "Runtime error 106 at 0000:0059.\r\n";

INSTANTIATE_TEST_SUITE_P(
    CircleIn, RejectedInputs,
    ::testing::Values(RejectedInput{"missing", std::nullopt, 2, "Runtime error 002 at 0000:003A.\r\n"},
                      RejectedInput{"above_the_range", "32768", 201, kRange},
                      RejectedInput{"hexadecimal_above_the_range", "$FFFF", 201, kRange},
                      RejectedInput{"far_above_the_range", "40000", 201, kRange},
                      RejectedInput{"below_the_range", "-32769", 201, kRange},
                      RejectedInput{"suffix", "5x", 106, kNotANumber},
                      RejectedInput{"decimal_point", "3.0", 106, kNotANumber},
                      RejectedInput{"longer_than_a_token", std::string(32, '0') + "12", 106, kNotANumber}),
    RowName<RejectedInput>);

TEST(ProgramRun, ADirectoryInPlaceOfCircleOutEndsWith5AfterTheTrace) {
    FakePlatform fake;
    fake.files["circle.in"].bytes = {'5'};
    fake.files["circle.out"].directory = true;
    const RunResult run = RunWith(fake);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.trace, Lines("5", 19));
    EXPECT_EQ(run.message, "Runtime error 005 at 0000:0394.\r\n");
    EXPECT_EQ(run.output, "");
}

TEST(ProgramRun, AFullDiskAtTheCloseOfCircleOutEndsWith101) {
    FakePlatform fake;
    fake.files["circle.in"].bytes = {'1'};
    fake.diskRoom = 0;
    const RunResult run = RunWith(fake);
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.message, "Runtime error 101 at 0000:03C9.\r\n");
    EXPECT_EQ(run.output, "");
}

TEST(ProgramRun, RedirectedStandardOutputGetsEveryTraceLine) {
    for (const int count : {5, -32768}) {
        FakePlatform fake;
        fake.standardOutputIsDevice = false;
        const std::string text = std::to_string(count);
        fake.files["circle.in"].bytes.assign(text.begin(), text.end());
        const RunResult run = RunWith(fake);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.trace, Lines(text, count == 5 ? 19 : 20));
        EXPECT_EQ(run.output, count == 5 ? "2.72\r\n" : "0.00\r\n");
    }
}

}  // namespace
}  // namespace circle
