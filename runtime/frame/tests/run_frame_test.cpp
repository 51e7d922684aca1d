// The frame of a run: the message, the checks, and the final actions of every end.
#include "runtime/frame/checks.h"
#include "runtime/frame/place.h"
#include "runtime/frame/start_up.h"
#include "runtime/frame/termination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/testing/fake_platform/run_state.h"
#include "runtime/text_file/text_file.h"
#include "runtime/text_file/text_output.h"

namespace circle {
namespace {

using testing::FakePlatform;
using testing::RunEnd;
using testing::RunEnded;
using testing::Text;

constexpr Place kSite{0x0000, 0x008B};

// Takes exactly text.length bytes, so a comparison covers the whole message, CR LF included.
std::string Message(std::uint16_t status, Place place) {
    const MessageText text = FormatMessage(status, place);
    return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
}

// Codes below 100 are padded with zeros (2 gives 002), and 300 keeps only 300 - 256 = 44, printed
// as 044.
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

// Runs each test on a fake platform. The end of a run reaches the test as a thrown RunEnded, so
// code after a failed check is not executed and the test process lives on.
class RunFrameTest : public ::testing::Test {
  protected:
    // The run's state is global, so it is reset here: a test that leaves IoStatus at 5 or bytes in
    // StackInUse would otherwise change the next one.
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
        // RunError and Terminate are noreturn, so the body either comes back normally or leaves
        // through the exception.
        try {
            body();
            return true;
        } catch (const RunEnded&) {
            return false;
        }
    }
    // The length is cast to 16 bits, so text must stay below 65536 bytes. A failed assertion
    // leaves only this helper, not the test that called it.
    void PutText(TextFile& file, const std::string& text) {
        ASSERT_TRUE(PutBytes(file, reinterpret_cast<const std::uint8_t*>(text.data()),
                             static_cast<std::uint16_t>(text.size())));
    }

    FakePlatform fake;
};

TEST_F(RunFrameTest, StartUpOpensTheStandardRecordsAndTakesOverTheEvents) {
    // Both are made nonzero first, so the zeros expected below can only come from StartUp.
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
    // Opening both records costs a single request, which the tests that place a break by request
    // number build on.
    EXPECT_EQ(fake.requests, std::vector<testing::RequestKind>{testing::RequestKind::DeviceInfo});
}

TEST_F(RunFrameTest, RunErrorEndsWithTheCodeAndTheMessage) {
    StartUp();
    const RunEnd end = End([] { RunError(106, Place{0x0000, 0x0059}); });
    EXPECT_EQ(end.status, 106);
    EXPECT_EQ(end.message, "Runtime error 106 at 0000:0059.\r\n");
    // FinalActions restores the events before it writes the message, so they are no longer taken
    // over once the run has ended.
    EXPECT_FALSE(fake.eventsTakenOver);
    EXPECT_EQ(ExitStatus, 106);
    EXPECT_EQ(ErrorPlace, (Place{0x0000, 0x0059}));
}

TEST_F(RunFrameTest, TheExitStatusIsTheLow8Bits) {
    StartUp();
    // 0x1234 & 0xFF leaves 0x34. No message bytes follow, because Terminate sets ErrorPlace to
    // kNoPlace.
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
    // The bounds are those of a 16-bit integer but the values are 32 bits wide. Cut to 16 bits,
    // 65535 would become -1 and 32768 would become -32768, and both would pass.
    const struct {
        std::int32_t value;
        bool passes;
    } rows[] = {{-32768, true}, {32767, true},  {0, true},           {32768, false},          {-32769, false},
                {40000, false}, {65535, false}, {2147483647, false}, {-2147483647 - 1, false}};
    for (const auto& row : rows) {
        // Each failing row appends its message to directBytes, so the bytes of the row before have
        // to go first.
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
    // A range of one value, low equal to high, still admits that value.
    EXPECT_TRUE(Returns([] { RangeCheck(5, 5, 5, kSite); }));
    EXPECT_FALSE(Returns([] { RangeCheck(4, 5, 5, kSite); }));
}

TEST_F(RunFrameTest, IoCheckEndsWithThePendingCodeAndLeavesIt) {
    StartUp();
    EXPECT_TRUE(Returns([] { IoCheck(kSite); }));
    EXPECT_EQ(IoStatus, 0);
    // IoCheck only reads the code. It is still 5 after the run has ended, which shows that neither
    // the check nor the final closes reset it.
    IoStatus = 5;
    const RunEnd end = End([] { IoCheck(Place{0x0000, 0x0394}); });
    EXPECT_EQ(end.status, 5);
    EXPECT_EQ(end.message, "Runtime error 005 at 0000:0394.\r\n");
    EXPECT_EQ(IoStatus, 5);
}

// The most locals a routine may declare: its check sees 16384 less the frames and locals
// of the routines it runs within and its own 6-byte frame, and needs that room to exceed
// the locals and the 512-byte reserve, and by at least the floor.
struct StackRow {
    std::uint16_t floor;
    std::vector<std::uint16_t> enclosingLocals;  // the active routines it runs within
    Place place;
    // One byte more than this must fail.
    std::uint16_t mostLocals;
};

// With no floor the room left over must be at least 1, hence the final - 1: 16384 - 6 - 512 - 1 =
// 15865. With a floor of 230 exactly 230 may remain, so that is subtracted instead and gives
// 15636. Each enclosing routine costs its locals plus 6, so locals of 0 and 24 take 6 + 30.
const StackRow kStackRows[] = {
    {0, {}, {0x0000, 0x03DF}, 16384 - 6 - 512 - 1},
    {230, {}, {0x0000, 0x03DF}, 16384 - 6 - 512 - 230},
    {0, {0}, {0x0000, 0x001C}, 16384 - 6 - 6 - 512 - 1},
    {230, {0}, {0x0000, 0x024D}, 16384 - 6 - 6 - 512 - 230},
    {0, {0, 24}, {0x0000, 0x008B}, 16384 - 6 - 30 - 6 - 512 - 1},
    {230, {0, 24}, {0x0000, 0x008B}, 16384 - 6 - 30 - 6 - 512 - 230},
    {230, {0, 15000}, {0x0000, 0x008B}, 16384 - 6 - 15006 - 6 - 512 - 230},
};

TEST_F(RunFrameTest, StackCheckPassesAtTheFloorAndFailsOneByteShort) {
    for (const StackRow& row : kStackRows) {
        fake.directBytes.clear();
        StartUp();
        // Set after StartUp, which zeroes the floor. StartUp also empties the stack model that the
        // last row's enclosing routines left charged.
        StackFloor = row.floor;
        for (const std::uint16_t locals : row.enclosingLocals) StackCheck(locals, kSite);
        const std::uint16_t held = StackInUse;
        std::uint16_t heldInside = 0;
        EXPECT_TRUE(Returns([&] {
            StackCheck(row.mostLocals, row.place);
            heldInside = StackInUse;
            ReleaseStack(row.mostLocals);
        })) << row.mostLocals;
        // A passed check charges the 6-byte frame and the locals but not the 512-byte reserve, and
        // the release takes back the same amount.
        EXPECT_EQ(heldInside, held + 6 + row.mostLocals);
        EXPECT_EQ(StackInUse, held);
        // The release has restored the room, so the one extra byte alone causes the failure: 0 is
        // left where there is no floor, 229 where it is 230.
        const RunEnd end = End([&] { StackCheck(static_cast<std::uint16_t>(row.mostLocals + 1), row.place); });
        EXPECT_EQ(end.status, kCodeStackOverflow);
        EXPECT_EQ(end.message, Message(kCodeStackOverflow, row.place));
    }
}

TEST_F(RunFrameTest, AReserveBeyond16BitsFailsHoweverTheSumWouldWrap) {
    // Added in 16 bits, these reserves would wrap to 0, 76 and 511 and look small enough to pass.
    for (const std::uint16_t locals : {std::uint16_t{65024}, std::uint16_t{65100}, std::uint16_t{65535}}) {
        fake.directBytes.clear();
        StartUp();
        EXPECT_EQ(End([&] { StackCheck(locals, kSite); }).message, "Runtime error 202 at 0000:008B.\r\n") << locals;
    }
}

// Routines that return give back their frames and locals, so the same calls at the edge
// of the room pass again and again: within the main body, a routine leaves the one it
// calls just the room that that one needs.
TEST_F(RunFrameTest, ReturningRoutinesGiveBackTheirHold) {
    StartUp();
    StackCheck(0, kSite);  // the main body, which never returns
    // This is 15853. With the main body and the outer routine charged, 6 + 15859 = 15865 bytes are
    // held, the inner routine sees 16384 - 15865 - 6 = 513, and 1 byte is left beyond its reserve.
    // Any bytes not given back would make the next round fail.
    constexpr std::uint16_t kOuterLocals = 16384 - 6 - 6 - 6 - 512 - 1;
    for (int call = 0; call < 3; ++call) {
        EXPECT_TRUE(Returns([] {
            StackCheck(kOuterLocals, kSite);
            StackCheck(0, kSite);
            ReleaseStack(0);
            ReleaseStack(kOuterLocals);
        })) << call;
    }
    // Only the frame of the main body is still held.
    EXPECT_EQ(StackInUse, 6);
}

TEST_F(RunFrameTest, TheFinalClosesWriteOutPendingOutputEvenWithACodePending) {
    fake.standardOutputIsDevice = false;  // standard output redirected to a file
    fake.files["circle.in"].bytes = {'5'};
    StartUp();
    AssignName(StdInput, "circle.in");
    OpenInput(StdInput);
    PutText(StdOutput, "5\r\n5\r\n");
    // Set after the text is put and before the end, so the closes have to write the record out
    // although a code is pending.
    IoStatus = 5;
    const RunEnd end = End([] { Terminate(0); });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(Text(fake.standardOutput), "5\r\n5\r\n");
    // Only the named file shows up here, although both records end up closed.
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
    // The code set above makes IoCheck call RunError, whose final closes empty the output record
    // before the message goes out through writeDirect.
    const RunEnd end = End([] { IoCheck(Place{0x0000, 0x00B9}); });
    EXPECT_EQ(end.status, 5);
    EXPECT_EQ(Text(fake.standardOutput), "-3\r\n");
    EXPECT_EQ(end.message, "Runtime error 005 at 0000:00B9.\r\n");
}

TEST_F(RunFrameTest, ABreakRequestEndsWith255AndNoMessage) {
    StartUp();
    // Requests are counted from 1, so size() + 1 is the next one to be made, here the one that
    // FinishStatement causes.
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
    // RunError has already stored 201 and its place when the closes begin. The empty message shows
    // that the break replaced the place as well as the status.
    const RunEnd end = End([] { RunError(201, Place{0x0000, 0x004C}); });
    EXPECT_EQ(end.status, 255);
    EXPECT_EQ(end.message, "");
}

// The write of the final close is the run's last request: a break that arrives while it
// is carried out is taken by the closes' last look, and the run ends with 255, the bytes
// written once; a break after that look would leave the run's status.
TEST_F(RunFrameTest, ABreakDuringTheLastRequestOfTheFinalClosesEndsWith255) {
    StartUp();
    PutText(StdOutput, "5\r\n");
    fake.breakDuring = fake.requests.size() + 1;
    const RunEnd end = End([] { Terminate(0); });
    EXPECT_EQ(fake.requests.size(), fake.breakDuring);
    EXPECT_EQ(end.status, 255);
    EXPECT_EQ(Text(fake.standardOutput), "5\r\n");
    EXPECT_EQ(end.message, "");
}

}  // namespace
}  // namespace circle
