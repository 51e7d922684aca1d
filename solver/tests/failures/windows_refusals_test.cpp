// Whole runs in which the open of circle.in is refused with each code a Windows refusal
// maps onto: the same message as any refusal.
#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/platform/windows/windows_error_codes.h"
#include "runtime/testing/fake_platform/fake_platform.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "solver/program.h"

namespace circle {
namespace {

// Past the highest value the table names.
constexpr SystemError kBeyondTable = 300;

TEST(WindowsRefusals, AtTheOpenOfCircleInEndTheRunWithTheirCodeAt003A) {
    for (SystemError error = 0; error <= kBeyondTable; ++error) {
        const RequestCode code = CodeForSystemError(error);
        if (code == kCodeGeneralFailure && error != kBeyondTable) continue;
        SCOPED_TRACE(error);
        ResetRunState();
        testing::FakePlatform fake;
        fake.files["circle.in"].bytes = {'7'};
        fake.files["circle.out"].bytes = {'o', 'l', 'd'};
        fake.failCode = code;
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
