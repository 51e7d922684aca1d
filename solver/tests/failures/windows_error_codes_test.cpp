// The codes that Windows' refusals map onto, and whole runs in which the open of
// circle.in is refused with the code of each: the same message as any refusal.
#include "runtime/platform/windows/windows_error_codes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "runtime/testing/fake_platform.h"
#include "runtime/testing/run_state.h"
#include "solver/program.h"

namespace circle {
namespace {

// Every value the table names, with its code.
const std::map<SystemError, RequestCode> kListed = {
    {2, 2},    {3, 3},    {4, 4},    {5, 5},    {6, 6},    {123, 3},  {161, 3},  {206, 3},
    {267, 3},  {32, 5},   {33, 5},   {19, 150}, {20, 151}, {21, 152}, {22, 153}, {23, 154},
    {24, 155}, {25, 156}, {26, 157}, {27, 158}, {28, 159}, {29, 160}, {30, 161}, {31, 162},
};

TEST(CodeForSystemError, MapsEveryListedValue) {
    for (const auto& [error, code] : kListed) EXPECT_EQ(CodeForSystemError(error), code) << error;
}

TEST(CodeForSystemError, EveryOtherValueIsAGeneralFailure) {
    constexpr SystemError kHighest = 20000;
    for (SystemError error = 0; error <= kHighest; ++error) {
        if (kListed.contains(error)) continue;
        EXPECT_EQ(CodeForSystemError(error), kCodeGeneralFailure) << error;
    }
    // The cancelled request, the end of a pipe and a full disk are handled before the
    // table; should one reach it, it is a general failure.
    for (const SystemError error : {995u, 109u, 39u, 112u, 0xFFFFFFFFu})
        EXPECT_EQ(CodeForSystemError(error), kCodeGeneralFailure) << error;
}

TEST(IsFullDiskError, OnlyTheTwoFullDiskValues) {
    for (SystemError error = 0; error <= 1000; ++error)
        EXPECT_EQ(IsFullDiskError(error), error == 39 || error == 112) << error;
}

// A full disk that reaches the code of a refused write is a full device: the write
// fault, as a device's own write fault; the other values keep the table's codes.
TEST(CodeForWriteError, AFullDeviceIsTheWriteFault) {
    const std::map<SystemError, RequestCode> kWrites = {{39, 160}, {112, 160}, {29, 160},  {5, 5},  {6, 6},
                                                        {31, 162}, {109, 162}, {232, 162}, {0, 162}};
    for (const auto& [error, code] : kWrites) EXPECT_EQ(CodeForWriteError(error), code) << error;
}

TEST(WindowsRefusals, AtTheOpenOfCircleInEndTheRunWithTheirCodeAt003A) {
    for (const auto& [error, code] : kListed) {
        SCOPED_TRACE(error);
        ResetRunState();
        testing::FakePlatform fake;
        fake.files["circle.in"].bytes = {'7'};
        fake.files["circle.out"].bytes = {'o', 'l', 'd'};
        fake.failCode = CodeForSystemError(error);
        fake.failAt = 2;  // the query of standard output at start-up, then the open of circle.in
        fake.Install();
        const testing::RunEnd end = testing::EndOf(fake, [] { RunProgram(); });
        ASSERT_EQ(fake.requests.at(1), testing::RequestKind::OpenRead);
        char message[40];
        std::snprintf(message, sizeof message, "Runtime error %03u at 0000:003A.\r\n", unsigned{code});
        EXPECT_EQ(end.status, code);
        EXPECT_EQ(end.message, message);
        EXPECT_TRUE(fake.standardOutput.empty());
        EXPECT_EQ(testing::Text(fake.files["circle.out"].bytes), "old");
    }
}

}  // namespace
}  // namespace circle
