// The "87" variable: which unit ArithmeticSetup chooses, and that the whole program
// gives the same bytes, trace and exit status on the software unit as on the x87 unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/arithmetic/arithmetic_setup.h"
#include "runtime/arithmetic/x87_unit.h"
#include "runtime/frame/checks.h"
#include "runtime/testing/fake_platform/fake_platform.h"
#include "solver/program.h"
#include "solver/tests/known_runs/known_runs.h"

namespace circle {
namespace {

using testing::FakePlatform;

struct ChoiceRow {
    std::vector<const char*> environment;
    std::uint8_t withUnit;  // the class where the processor has an x87 unit
};

TEST(ArithmeticChoice, TheVariableChoosesTheClass) {
    const ChoiceRow rows[] = {
        {{}, kClass80387},          {{"PATH=/bin"}, kClass80387},
        {{"87=Y"}, kClass80387},    {{"87=y"}, kClass80387},
        {{"87=yes"}, kClass80387},  {{"87=N"}, kClassSoftware},
        {{"87=n"}, kClassSoftware}, {{"87="}, kClassSoftware},
        {{"87=0"}, kClassSoftware}, {{"X87=N", "87=Y"}, kClass80387},
        {{"870=N"}, kClass80387},
    };
    for (const ChoiceRow& row : rows) {
        std::vector<const char*> environment = row.environment;
        environment.push_back(nullptr);
#if CIRCLE_HAVE_X87
        const std::uint8_t expected = row.withUnit;
#else
        const std::uint8_t expected = kClassSoftware;
#endif
        EXPECT_EQ(ChooseFpuClass(environment.data()), expected) << (row.environment.empty() ? "" : row.environment[0]);
    }
}

TEST(ArithmeticChoice, TheSoftwareUnitRaisesTheStackFloor) {
    FakePlatform fake;
    fake.environment = {"87=N"};
    fake.Install();
    StackFloor = 0;
    ArithmeticSetup();
    EXPECT_EQ(FpuClass, kClassSoftware);
    EXPECT_EQ(StackFloor, kSoftwareStackFloor);
}

struct ProgramRun {
    std::uint8_t status;
    std::string trace;
    std::string output;
};

ProgramRun RunProgramWith(int n, const std::vector<std::string>& environment) {
    FakePlatform fake;
    fake.environment = environment;
    const std::string input = std::to_string(n) + "\r\n";
    fake.files["circle.in"].bytes.assign(input.begin(), input.end());
    fake.Install();
    const std::uint8_t status = fake.Run([] { RunProgram(); });
    const auto out = fake.files.find("circle.out");
    return {status,
            std::string(fake.standardOutput.begin(), fake.standardOutput.end()) + "|" +
                std::string(fake.directBytes.begin(), fake.directBytes.end()),
            out == fake.files.end() ? "<none>" : std::string(out->second.bytes.begin(), out->second.bytes.end())};
}

void ExpectSameRun(int n) {
    const ProgramRun unit = RunProgramWith(n, {});
    const ProgramRun soft = RunProgramWith(n, {"87=N"});
    EXPECT_EQ(soft.status, unit.status) << "n = " << n;
    EXPECT_EQ(soft.output, unit.output) << "n = " << n;
    EXPECT_EQ(soft.trace, unit.trace) << "n = " << n;
}

TEST(SoftwareUnitRun, SameAsTheX87UnitForEveryNUpTo400) {
#if !CIRCLE_HAVE_X87
    GTEST_SKIP() << "no x87 unit to compare with";
#endif
    for (int n = -10; n <= 400; ++n) ExpectSameRun(n);
}

TEST(SoftwareUnitRun, SameAsTheX87UnitForLargerN) {
#if !CIRCLE_HAVE_X87
    GTEST_SKIP() << "no x87 unit to compare with";
#endif
    for (int n : {-32768, -1000, 401,   500,   777,   1000,  1234,  2500,  4096,  5000,
                  7777,   9999,  10000, 12345, 15000, 18749, 19999, 20000, 25000, 32767})
        ExpectSameRun(n);
}

// A digest of every run for n from -10 to 400: its status, circle.out and trace.
std::uint64_t DigestOfRuns(const std::vector<std::string>& environment) {
    constexpr std::uint64_t kOffset = 14695981039346656037ULL;  // FNV-1a
    constexpr std::uint64_t kPrime = 1099511628211ULL;
    std::uint64_t digest = kOffset;
    for (int n = -10; n <= 400; ++n) {
        const ProgramRun run = RunProgramWith(n, environment);
        const std::string bytes = std::to_string(run.status) + run.output + run.trace;
        for (const char c : bytes) digest = (digest ^ static_cast<unsigned char>(c)) * kPrime;
    }
    return digest;
}

// The digest the x87 unit's runs give; on a processor without one the software unit
// must still give it.
constexpr std::uint64_t kDigestOfX87Runs = 17618566865938152071ULL;

TEST(SoftwareUnitRun, SameDigestAsTheX87UnitOnAnyProcessor) {
    EXPECT_EQ(DigestOfRuns({"87=N"}), kDigestOfX87Runs);
#if CIRCLE_HAVE_X87
    EXPECT_EQ(DigestOfRuns({}), kDigestOfX87Runs);
#endif
}

// The values the software unit gives on any processor for every n of the table of
// known radii.
TEST(SoftwareUnitRun, KnownRadii) {
    for (const testing::KnownRadius& row : testing::kKnownRadii) {
        const ProgramRun soft = RunProgramWith(row.n, {"87=N"});
        EXPECT_EQ(soft.status, 0);
        EXPECT_EQ(soft.output, testing::CircleOutOf(row)) << "n = " << row.n;
    }
}

}  // namespace
}  // namespace circle
