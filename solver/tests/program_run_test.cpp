// The whole program run in-process on the in-memory platform.
#include <gtest/gtest.h>

#include <string>

#include "runtime/testing/fake_platform.h"
#include "solver/program.h"

namespace circle {
namespace {

using testing::FakePlatform;

struct RunResult {
    std::uint8_t status;
    std::string trace;
    std::string output;
    bool outputExists;
};

RunResult RunWithInput(const std::string& input) {
    FakePlatform fake;
    fake.files["circle.in"].bytes.assign(input.begin(), input.end());
    fake.Install();
    const std::uint8_t status = fake.Run([] { RunProgram(); });
    const auto out = fake.files.find("circle.out");
    return {status,
            std::string(fake.standardOutput.begin(), fake.standardOutput.end()) +
                std::string(fake.directBytes.begin(), fake.directBytes.end()),
            out == fake.files.end() ? "" : std::string(out->second.bytes.begin(), out->second.bytes.end()),
            out != fake.files.end()};
}

struct TableRow {
    const char* input;
    const char* result;
    int traceLines;
};

class RadiusTable : public ::testing::TestWithParam<TableRow> {};

TEST_P(RadiusTable, WritesTheRadiusAndOneTraceLinePerEvaluation) {
    const TableRow row = GetParam();
    const RunResult run = RunWithInput(row.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::string(row.result) + "\r\n");
    std::string line = std::to_string(std::stoi(row.input)) + "\r\n";
    std::string expected;
    for (int i = 0; i < row.traceLines; ++i) expected += line;
    EXPECT_EQ(run.trace, expected);
}

INSTANTIATE_TEST_SUITE_P(KnownRadii, RadiusTable,
                         ::testing::Values(TableRow{"-5", "0.00", 20}, TableRow{"0", "0.00", 20},
                                           TableRow{"1", "0.50", 17}, TableRow{"2", "0.99", 17},
                                           TableRow{"3", "1.50", 15}, TableRow{"4", "2.00", 17},
                                           TableRow{"5", "2.72", 19}, TableRow{"10", "9.03", 19},
                                           TableRow{"20", "33.70", 20}, TableRow{"100", "804.40", 20},
                                           TableRow{"353", "9949.46", 20}, TableRow{"354", "9999.99", 20},
                                           TableRow{"9999", "9999.99", 20}, TableRow{"20000", "9999.99", 0},
                                           TableRow{"32767", "9999.99", 0}, TableRow{"-32768", "0.00", 20}));

}  // namespace
}  // namespace circle
