// The frame of a run: the message, the checks, and the final actions of every end.
#include "runtime/frame/checks.h"
#include "runtime/frame/place.h"
#include "runtime/frame/start_up.h"
#include "runtime/frame/termination.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/testing/run_state.h"
#include "runtime/text_file/text_file.h"
#include "runtime/text_file/text_output.h"

namespace circle {
namespace {

using testing::FakePlatform;
using testing::RunEnd;
using testing::RunEnded;
using testing::Text;

constexpr Place kSite{0x0000, 0x008B};

std::string Message(std::uint16_t status, Place place) {
    const MessageText text = FormatMessage(status, place);
    return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
}

TEST(FormatMessage, Is33BytesWithThreeDigitsAndUpperCaseHexadecimal) {
    const struct {
        std::uint16_t code;
        Place place;
        const char* text;
    } rows[] = {
        {2, {0x0000, 0x003A}, "Runtime error 002 at 0000:003A.\r\n"},
        {5, {0x0000, 0x0394}, "Runtime error 005 at 0000:0394.\r\n"},
        {106, {0x0000, 0x0059}, "Runtime error 106 at 0000:0059.\r\n"},
        {201, {0x0000, 0x004C}, "Runtime error 201 at 0000:004C.\r\n"},
        {255, {0xFFFF, 0xFFFF}, "Runtime error 255 at FFFF:FFFF.\r\n"},
        {200, {0x12AB, 0xCDEF}, "Runtime error 200 at 12AB:CDEF.\r\n"},
        {300, {0x0000, 0x0001}, "Runtime error 044 at 0000:0001.\r\n"},  // the low 8 bits
    };
    for (const auto& row : rows) EXPECT_EQ(Message(row.code, row.place), row.text);
}

class RunFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRunState();
        fake.Install();
    }
    template <class Body>
    RunEnd End(Body body) {
        return testing::EndOf(fake, body);
    }
    // Whether body returns rather than ending the run.
    template <class Body>
    bool Returns(Body body) {
        try {
            body();
            return true;
        } catch (const RunEnded&) {
            return false;
        }
    }
    void PutText(TextFile& file, const std::string& text) {
        ASSERT_TRUE(PutBytes(file, reinterpret_cast<const std::uint8_t*>(text.data()),
                             static_cast<std::uint16_t>(text.size())));
    }

    FakePlatform fake;
};

TEST_F(RunFrameTest, StartUpOpensTheStandardRecordsAndTakesOverTheEvents) {
    IoStatus = 7;
    ExitStatus = 9;
    StartUp();
    EXPECT_EQ(IoStatus, 0);
    EXPECT_EQ(ExitStatus, 0);
    EXPECT_EQ(StdInput.mode, ModeInput);
    EXPECT_EQ(StdInput.handle, kStandardInput);
    EXPECT_EQ(StdOutput.mode, ModeOutput);
    EXPECT_EQ(StdOutput.handle, kStandardOutput);
    EXPECT_TRUE(fake.eventsTakenOver);
    EXPECT_EQ(fake.requests, std::vector<testing::RequestKind>{testing::RequestKind::DeviceInfo});
}

TEST_F(RunFrameTest, RunErrorEndsWithTheCodeAndTheMessage) {
    StartUp();
    const RunEnd end = End([] { RunError(106, Place{0x0000, 0x0059}); });
    EXPECT_EQ(end.status, 106);
    EXPECT_EQ(end.message, "Runtime error 106 at 0000:0059.\r\n");
    EXPECT_FALSE(fake.eventsTakenOver);
    EXPECT_EQ(ExitStatus, 106);
    EXPECT_EQ(ErrorPlace, (Place{0x0000, 0x0059}));
}

TEST_F(RunFrameTest, TheExitStatusIsTheLow8Bits) {
    StartUp();
    EXPECT_EQ(End([] { Terminate(0x1234); }).status, 0x34);
    EXPECT_TRUE(fake.directBytes.empty());
    const RunEnd end = End([] { RunError(300, kSite); });
    EXPECT_EQ(end.status, 44);
    EXPECT_EQ(end.message, "Runtime error 044 at 0000:008B.\r\n");
}

TEST_F(RunFrameTest, TerminateWritesNoMessage) {
    StartUp();
    const RunEnd end = End([] { Terminate(0); });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.message, "");
    EXPECT_FALSE(fake.eventsTakenOver);
}

TEST_F(RunFrameTest, RangeCheckBoundsAreInclusive) {
    const struct {
        std::int32_t value;
        bool passes;
    } rows[] = {{-32768, true}, {32767, true},  {0, true},           {32768, false},          {-32769, false},
                {40000, false}, {65535, false}, {2147483647, false}, {-2147483647 - 1, false}};
    for (const auto& row : rows) {
        fake.directBytes.clear();
        EXPECT_EQ(Returns([&] {
                      RangeCheck(row.value, -32768, 32767, Place{0x0000, 0x004C});
                  }),
                  row.passes)
            << row.value;
        if (!row.passes) {
            EXPECT_EQ(Text(fake.directBytes), "Runtime error 201 at 0000:004C.\r\n");
        }
    }
    EXPECT_TRUE(Returns([] { RangeCheck(5, 5, 5, kSite); }));
    EXPECT_FALSE(Returns([] { RangeCheck(4, 5, 5, kSite); }));
}

TEST_F(RunFrameTest, IoCheckEndsWithThePendingCodeAndLeavesIt) {
    StartUp();
    EXPECT_TRUE(Returns([] { IoCheck(kSite); }));
    EXPECT_EQ(IoStatus, 0);
    IoStatus = 5;
    const RunEnd end = End([] { IoCheck(Place{0x0000, 0x0394}); });
    EXPECT_EQ(end.status, 5);
    EXPECT_EQ(end.message, "Runtime error 005 at 0000:0394.\r\n");
    EXPECT_EQ(IoStatus, 5);
}

TEST_F(RunFrameTest, StackCheckNeedsTheLocalsAndTheReserveAndTheFloor) {
    StartUp();
    EXPECT_TRUE(Returns([] { StackCheck(0, kSite); }));
    EXPECT_TRUE(Returns([] { StackCheck(28, kSite); }));
    // A reserve beyond 16 bits fails, however the sum would wrap.
    for (const std::uint16_t locals : {std::uint16_t{65024}, std::uint16_t{65535}, std::uint16_t{65100}}) {
        fake.directBytes.clear();
        EXPECT_FALSE(Returns([&] { StackCheck(locals, kSite); })) << locals;
        EXPECT_EQ(Text(fake.directBytes), "Runtime error 202 at 0000:008B.\r\n");
    }
    // The most locals that pass: below 16384 - 512. Without a floor the room must exceed
    // the reserve; with the floor of 230 it must exceed it by 230 or more.
    auto most = [&] {
        std::uint16_t passing = 0;
        for (std::uint32_t step = 1U << 14; step != 0; step >>= 1) {
            const auto trial = static_cast<std::uint16_t>(passing + step);
            if (Returns([&] { StackCheck(trial, kSite); })) passing = trial;
        }
        return passing;
    };
    const std::uint16_t withoutFloor = most();
    EXPECT_LT(withoutFloor, kStackSize - kStackReserve);
    EXPECT_GT(withoutFloor, kStackSize - kStackReserve - 4096);
    StackFloor = 230;
    EXPECT_EQ(most(), withoutFloor - 229);
}

TEST_F(RunFrameTest, TheFinalClosesWriteOutPendingOutputEvenWithACodePending) {
    fake.standardOutputIsDevice = false;  // standard output redirected to a file
    fake.files["circle.in"].bytes = {'5'};
    StartUp();
    AssignName(StdInput, "circle.in");
    OpenInput(StdInput);
    PutText(StdOutput, "5\r\n5\r\n");
    IoStatus = 5;
    const RunEnd end = End([] { Terminate(0); });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(Text(fake.standardOutput), "5\r\n5\r\n");
    EXPECT_EQ(fake.closedNames, std::vector<std::string>{"circle.in"});
    EXPECT_EQ(StdInput.mode, ModeClosed);
    EXPECT_EQ(StdOutput.mode, ModeClosed);
    EXPECT_EQ(end.message, "");
}

TEST_F(RunFrameTest, RunErrorWritesOutPendingOutputBeforeItsMessage) {
    fake.standardOutputIsDevice = false;
    StartUp();
    PutText(StdOutput, "-3\r\n");
    IoStatus = 5;
    const RunEnd end = End([] { IoCheck(Place{0x0000, 0x00B9}); });
    EXPECT_EQ(end.status, 5);
    EXPECT_EQ(Text(fake.standardOutput), "-3\r\n");
    EXPECT_EQ(end.message, "Runtime error 005 at 0000:00B9.\r\n");
}

TEST_F(RunFrameTest, ABreakRequestEndsWith255AndNoMessage) {
    StartUp();
    fake.breakAt = fake.requests.size() + 1;
    const RunEnd end = End([this] {
        PutText(StdOutput, "5\r\n");
        FinishStatement(StdOutput);
    });
    EXPECT_EQ(end.status, 255);
    EXPECT_EQ(end.message, "");
    EXPECT_FALSE(fake.eventsTakenOver);
}

TEST_F(RunFrameTest, ABreakDuringTheFinalClosesEndsWith255Instead) {
    StartUp();
    PutText(StdOutput, "5\r\n");
    fake.breakAt = fake.requests.size() + 1;  // the write of the final close
    const RunEnd end = End([] { RunError(201, Place{0x0000, 0x004C}); });
    EXPECT_EQ(end.status, 255);
    EXPECT_EQ(end.message, "");
}

}  // namespace
}  // namespace circle
