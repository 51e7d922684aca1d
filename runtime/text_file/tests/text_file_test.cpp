// The text-file layer on the in-memory platform: binding, opening, the buffer's flush
// points, tokens, and the codes left in IoStatus.
#include "runtime/text_file/text_file.h"
#include "runtime/text_file/file_routines.h"
#include "runtime/text_file/text_input.h"
#include "runtime/text_file/text_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/number_text/integer_text.h"
#include "runtime/testing/fake_platform/run_state.h"

namespace circle {
namespace {

using testing::FakePlatform;
using testing::RequestKind;
using testing::Text;
using Requests = std::vector<RequestKind>;

constexpr char kDataName[] = "data.txt";

// FixedText writes no zero byte after the token, so the length has to bound the copy; a full token
// occupies all 32 bytes.
std::string TokenText(const Token& token) {
    return std::string(reinterpret_cast<const char*>(token.bytes), token.length);
}

// Covers the whole record, with its slots, name and own buffer, so a test can show that nothing
// changed without listing the fields.
bool SameBytes(const TextFile& a, const TextFile& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class TextFileTest : public ::testing::Test {
  protected:
    // IoStatus is global and the text-file layer never clears it, so a code left by one test would
    // make the next one's reads and writes do nothing.
    void SetUp() override {
        ResetRunState();
        fake.Install();
    }

    // Needs IoStatus to be 0 on entry, since the assertion reads whatever code is pending, not
    // just one set by this open. A failed assertion leaves only this helper; the calling test
    // carries on.
    void OpenReading(const std::string& contents) {
        fake.files[kDataName].bytes.assign(contents.begin(), contents.end());
        AssignName(file, kDataName);
        OpenInput(file);
        ASSERT_EQ(IoStatus, 0);
    }
    void OpenWriting(const char* name = kDataName) {
        AssignName(file, name);
        OpenOutput(file);
        ASSERT_EQ(IoStatus, 0);
    }
    // An output record on standard output, a character device or a disk file.
    void OpenStandardOutput(bool device) {
        // Has to be set before the open: OpenHandle asks about the device once and fills the
        // transfer and flush slots from the answer.
        fake.standardOutputIsDevice = device;
        OpenWriting("");
    }
    // A true result means only that the bytes were not skipped at entry. A write that fails on the
    // way shows in IoStatus, not here.
    void Put(const std::string& text) {
        ASSERT_TRUE(PutBytes(file, reinterpret_cast<const std::uint8_t*>(text.data()),
                             static_cast<std::uint16_t>(text.size())));
    }
    std::string Contents(const char* name = kDataName) { return Text(fake.files[name].bytes); }
    // Keeps the boundaries between write requests, which the joined text in standardOutput would
    // lose.
    std::vector<std::string> Writes() {
        std::vector<std::string> writes;
        for (const auto& w : fake.standardOutputWrites) writes.push_back(Text(w));
        return writes;
    }
    std::string NextToken(std::uint16_t maxLength = kMaxTokenLength) { return TokenText(ReadToken(file, maxLength)); }

    FakePlatform fake;
    // Zeroed, so its mode is 0 and not ModeClosed. That is the state of a record never bound,
    // which opening refuses until AssignName has run.
    TextFile file{};
};

TEST_F(TextFileTest, AssignNameKeepsAtMost79BytesUpToAZeroByte) {
    const struct {
        std::string name;
        std::string kept;
    } rows[] = {
        {std::string(100, 'a'), std::string(79, 'a')},
        {std::string(80, 'b'), std::string(79, 'b')},
        {std::string(79, 'c'), std::string(79, 'c')},
        {std::string("abcd\0efgh", 9), "abcd"},
        {"circle.in", "circle.in"},
        {"", ""},
    };
    // The same record is bound again for each row, so a shorter name must also end correctly over
    // the longer one stored before it.
    for (const auto& row : rows) {
        AssignName(file, row.name);
        EXPECT_EQ(std::string(file.name), row.kept);
        EXPECT_EQ(file.mode, ModeClosed);
        EXPECT_EQ(file.capacity, kBufferSize);
        EXPECT_EQ(file.buffer, file.ownBuffer);
    }
    // the platform is asked for the name as stored
    AssignName(file, std::string(100, 'a'));
    OpenOutput(file);
    EXPECT_EQ(IoStatus, 0);
    EXPECT_TRUE(fake.files.contains(std::string(79, 'a')));
}

TEST_F(TextFileTest, EmptyNameReadsHandleZeroWithoutAnyRequestToOpen) {
    fake.standardInput = {'4', '2'};
    AssignName(file, "");
    OpenInput(file);
    EXPECT_EQ(IoStatus, 0);
    EXPECT_EQ(file.mode, ModeInput);
    EXPECT_EQ(file.handle, kStandardInput);
    // With an empty name OpenHandle takes the standard handle as it is, and only the output side
    // asks for device information.
    EXPECT_EQ(fake.requests, Requests{});
    // The first read delivers both digits, which leaves the token unfinished with the window used
    // up. The scanner therefore reads again, gets no bytes, and returns what it has collected.
    EXPECT_EQ(NextToken(), "42");
    // the second read finds the end of the data
    EXPECT_EQ(fake.requests, (Requests{RequestKind::Read, RequestKind::Read}));
}

TEST_F(TextFileTest, EmptyNameWritesHandleOneAndAsksOnlyForItsDeviceInformation) {
    // The answer about the device alone decides the slots: WriteDevice in both for a device,
    // WriteBlock and no flush routine for a disk file.
    for (const bool device : {true, false}) {
        fake.requests.clear();
        OpenStandardOutput(device);
        EXPECT_EQ(file.handle, kStandardOutput);
        EXPECT_EQ(file.mode, ModeOutput);
        EXPECT_EQ(fake.requests, Requests{RequestKind::DeviceInfo});
        EXPECT_EQ(file.transferRoutine, device ? &WriteDevice : &WriteBlock);
        EXPECT_EQ(file.flushRoutine, device ? &WriteDevice : nullptr);
        CloseFile(file);
        EXPECT_EQ(file.mode, ModeClosed);
    }
}

TEST_F(TextFileTest, StandardHandlesAreNeverClosedNamedOnesAlways) {
    OpenStandardOutput(true);
    CloseFile(file);
    OpenReading("x");
    CloseFile(file);
    EXPECT_EQ(IoStatus, 0);
    EXPECT_EQ(file.mode, ModeClosed);
    // Closing the empty output buffer makes no write request, as on Linux.
    EXPECT_EQ(fake.requests, (Requests{RequestKind::DeviceInfo, RequestKind::OpenRead, RequestKind::Close}));
    // CloseHandle goes by the name and not by the handle's number, so closing the record with the
    // empty name made no request.
    EXPECT_EQ(fake.closedNames, std::vector<std::string>{kDataName});
    EXPECT_TRUE(fake.openHandles().empty());
}

TEST_F(TextFileTest, OpenInputOfAMissingFileSets2AndLeavesTheRecordClosed) {
    AssignName(file, "missing.txt");
    OpenInput(file);
    EXPECT_EQ(IoStatus, kCodeFileNotFound);
    EXPECT_EQ(file.mode, ModeClosed);
    // a directory is refused with 5
    ResetRunState();
    fake.files["dir"].directory = true;
    AssignName(file, "dir");
    OpenInput(file);
    EXPECT_EQ(IoStatus, kCodeAccessDenied);
    EXPECT_EQ(file.mode, ModeClosed);
}

// CloseFile on a closed record sets 103, opening a record never bound 102; neither
// changes the record or makes a request.
TEST_F(TextFileTest, OperationsOnARecordInTheWrongStateSetTheirCodeAndChangeNothing) {
    const struct {
        const char* what;
        bool bound;
        void (*operation)(TextFile&);
        std::uint16_t code;
    } rows[] = {
        {"CloseFile of a closed record", true, &CloseFile, kCodeNotOpen},
        {"OpenInput of a record never bound", false, &OpenInput, kCodeNotAssigned},
        {"OpenOutput of a record never bound", false, &OpenOutput, kCodeNotAssigned},
    };
    for (const auto& row : rows) {
        // Each row starts from a zeroed record, so the binding of the row before cannot count as
        // its own.
        file = TextFile{};
        if (row.bound) AssignName(file, kDataName);
        IoStatus = 0;
        // Taken after the binding, so that the comparison covers the operation alone.
        const TextFile before = file;
        row.operation(file);
        EXPECT_EQ(IoStatus, row.code) << row.what;
        EXPECT_TRUE(SameBytes(file, before)) << row.what;
    }
    EXPECT_EQ(fake.requests, Requests{});
}

TEST_F(TextFileTest, ReadingARecordNotOpenForInputSets104) {
    AssignName(file, kDataName);
    EXPECT_EQ(NextToken(), "");
    EXPECT_EQ(IoStatus, kCodeNotOpenForInput);
    // Without this reset the second half would prove nothing: the scanner returns on a pending
    // code before it looks at the mode, and the old 104 would satisfy the check.
    ResetRunState();
    OpenWriting();
    EXPECT_EQ(NextToken(), "");
    EXPECT_EQ(IoStatus, kCodeNotOpenForInput);
}

TEST_F(TextFileTest, WritingARecordNotOpenForOutputSets105AndIsSkipped) {
    const std::uint8_t byte = 'x';
    AssignName(file, kDataName);
    EXPECT_FALSE(PutBytes(file, &byte, 1));
    EXPECT_EQ(IoStatus, kCodeNotOpenForOutput);
    // Clears the 105 from the first half, which would otherwise fail the assertion in OpenReading
    // and satisfy the last check by itself.
    ResetRunState();
    OpenReading("5");
    EXPECT_FALSE(PutSpaces(file, 3));
    EXPECT_EQ(IoStatus, kCodeNotOpenForOutput);
}

TEST_F(TextFileTest, OpenOutputTruncatesAnExistingFileAtOnce) {
    fake.files[kDataName].bytes = {'o', 'l', 'd'};
    OpenWriting();
    // The file is already empty while the record is still open and nothing has been put into it.
    EXPECT_EQ(Contents(), "");
}

TEST_F(TextFileTest, OpeningAnOpenRecordClosesItFirst) {
    OpenWriting();
    Put("kept");
    // There is no CloseFile before this call. The four buffered bytes must go out and the old
    // handle must be closed before the name is created again, which the order of requests below
    // shows.
    OpenOutput(file);
    EXPECT_EQ(IoStatus, 0);
    EXPECT_EQ(fake.closedNames, std::vector<std::string>{kDataName});
    EXPECT_EQ(Contents(), "");  // written out at the close, then truncated by the new create
    EXPECT_EQ(fake.requests, (Requests{RequestKind::Create, RequestKind::DeviceInfo, RequestKind::Write,
                                       RequestKind::Close, RequestKind::Create, RequestKind::DeviceInfo}));
}

TEST_F(TextFileTest, OnACharacterDeviceEachStatementArrivesInOneWrite) {
    OpenStandardOutput(true);
    // The number only enters the buffer; the line end after it runs the flush routine, so digits
    // and CR LF leave together.
    WriteInteger(file, 5, 0);
    WriteLineEnd(file);
    WriteInteger(file, -32768, 0);
    WriteLineEnd(file);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"5\r\n", "-32768\r\n"}));
    EXPECT_EQ(file.position, 0);
    // a statement without a line end reaches the device at FinishStatement
    Put("ab");
    FinishStatement(file);
    EXPECT_EQ(Writes().back(), "ab");
    // a statement longer than the buffer goes in pieces of 128, the rest at its end
    fake.standardOutputWrites.clear();
    Put(std::string(300, 'z'));
    WriteLineEnd(file);
    const std::vector<std::string> writes = Writes();
    ASSERT_EQ(writes.size(), 3U);
    EXPECT_EQ(writes[0].size(), 128U);
    EXPECT_EQ(writes[1].size(), 128U);
    // Two full pieces take 256 of the 300 bytes. The other 44 wait in the buffer until the line
    // end joins them, so the last write has 46 bytes.
    EXPECT_EQ(writes[2], std::string(44, 'z') + "\r\n");
}

TEST_F(TextFileTest, OnADiskFileWritesAreOf128BytesAndTheRestAtClose) {
    OpenWriting();
    Put(std::string(300, 'd'));
    WriteLineEnd(file);
    // Has no effect here, because the flush slot of a disk file is null. The 46 bytes past the
    // second full block stay in the buffer until the close.
    FinishStatement(file);
    EXPECT_EQ(Contents(), std::string(256, 'd'));
    EXPECT_EQ(fake.requests,
              (Requests{RequestKind::Create, RequestKind::DeviceInfo, RequestKind::Write, RequestKind::Write}));
    CloseFile(file);
    EXPECT_EQ(Contents(), std::string(300, 'd') + "\r\n");
    EXPECT_EQ(fake.requests.size(), 6U);
    EXPECT_EQ(fake.requests[4], RequestKind::Write);
    EXPECT_EQ(fake.requests[5], RequestKind::Close);
    // a short line is one write at the close, with no end-of-file byte
    OpenWriting();
    Put("0.50");
    WriteLineEnd(file);
    EXPECT_EQ(Contents(), "");
    CloseFile(file);
    EXPECT_EQ(Contents(), "0.50\r\n");
}

TEST_F(TextFileTest, AssignNameWritesOutAnOutputBufferAndLeavesItsHandleOpen) {
    OpenStandardOutput(false);
    // 19 lines of 3 bytes make 57, which is below the 128 of the buffer, so nothing has been
    // written before the record is bound again.
    for (int i = 0; i < 19; ++i) {
        WriteInteger(file, 5, 0);
        WriteLineEnd(file);
    }
    EXPECT_TRUE(fake.standardOutput.empty());
    fake.requests.clear();
    AssignName(file, "circle.out");
    EXPECT_EQ(Writes().size(), 1U);
    std::string expected;
    for (int i = 0; i < 19; ++i) expected += "5\r\n";
    EXPECT_EQ(Text(fake.standardOutput), expected);
    EXPECT_EQ(fake.requests, Requests{RequestKind::Write});  // no close
    EXPECT_EQ(file.mode, ModeClosed);
    EXPECT_EQ(file.position, 0);
}

TEST_F(TextFileTest, AssignNameDropsAnInputBufferWithoutAnyRequest) {
    OpenReading("12 34");
    EXPECT_EQ(NextToken(), "12");
    fake.requests.clear();
    AssignName(file, kDataName);
    EXPECT_EQ(fake.requests, Requests{});
    EXPECT_EQ(file.mode, ModeClosed);
    // The window is empty, so the unread " 34" is gone and cannot turn up as input under the new
    // binding.
    EXPECT_EQ(file.limit, 0);
    EXPECT_EQ(fake.openHandles().size(), 1U);  // the handle stays open
}

TEST_F(TextFileTest, TokensAreRunsOfBytesAboveBlank) {
    // In the row with 126 blanks, "12" ends the first block and "34" begins the second, so a token
    // must survive a refill. Ctrl-Z stops the scanner without being consumed, so each later call
    // meets it again and returns an empty token. The 40 letters exceed the limit of 32 and come
    // back as 32 and then 8.
    const struct {
        std::string contents;
        std::vector<std::string> tokens;  // successive ReadToken results
    } rows[] = {
        {"  \t\r\n 42 junk", {"42", "junk", ""}},
        {std::string(126, ' ') + "1234 5", {"1234", "5", ""}},  // across the 128-byte boundary
        {"\xC3\xA9\xFF x", {"\xC3\xA9\xFF", "x"}},              // bytes above 0x7F are token bytes
        {"\x1A"
         "5",
         {"", ""}},  // Ctrl-Z stays unread
        {"  \x1A 5", {"", ""}},
        {"5\x1A"
         "6",
         {"5", "", ""}},
        {std::string(1, '\0') + "5", {"5"}},
        {" \r\n \r\n ", {""}},
        {"", {""}},
        {std::string(40, 'q') + " r", {std::string(32, 'q'), std::string(8, 'q'), "r"}},
    };
    for (const auto& row : rows) {
        OpenReading(row.contents);
        for (const std::string& token : row.tokens) EXPECT_EQ(NextToken(), token) << row.contents;
        // Neither the end of the data nor a Ctrl-Z counts as an error; the empty token is the only
        // sign of it.
        EXPECT_EQ(IoStatus, 0) << row.contents;
        CloseFile(file);
    }
}

TEST_F(TextFileTest, ATokenStopsAtItsMaximumLengthLeavingTheNextByteUnread) {
    OpenReading("abcdefgh");
    EXPECT_EQ(NextToken(3), "abc");
    // The third byte is consumed as the last one and the scan ends there, before the fourth is
    // looked at. The next call can therefore go on with "def" although no blank lies between.
    EXPECT_EQ(file.position, 3);
    EXPECT_EQ(NextToken(3), "def");
    EXPECT_EQ(NextToken(), "gh");
}

TEST_F(TextFileTest, AShortWriteIs101OnADiskFileAndNoErrorOnADevice) {
    const struct {
        FileRoutine routine;
        std::uint16_t code;
    } rows[] = {{&WriteBlock, kCodeShortWrite}, {&WriteDevice, 0}};
    for (const auto& row : rows) {
        fake.diskRoom = 3;
        OpenWriting();
        Put("abcdef");
        // The routine is called directly and not through the slot that the open chose, so both run
        // against the same named file and differ only in how they judge the short count.
        EXPECT_EQ(row.routine(file), row.code);
        // The three bytes that found no room are dropped, not kept for another try, so the
        // CloseFile below has nothing left to write.
        EXPECT_EQ(file.position, 0);
        EXPECT_EQ(Contents(), "abc");
        CloseFile(file);
    }
    // through CloseFile of a disk file; the record is closed all the same
    OpenWriting();
    Put("abcdef");
    CloseFile(file);
    EXPECT_EQ(IoStatus, kCodeShortWrite);
    EXPECT_EQ(file.mode, ModeClosed);
    EXPECT_EQ(fake.closedNames.back(), kDataName);
}

TEST_F(TextFileTest, APendingCodeIsNeverCleared) {
    // Set before the open, to show that opening goes ahead under a pending code while putting
    // bytes is skipped.
    IoStatus = kCodeAccessDenied;
    AssignName(file, kDataName);
    OpenOutput(file);  // opens all the same
    EXPECT_EQ(file.mode, ModeOutput);
    const std::uint8_t byte = 'x';
    EXPECT_FALSE(PutBytes(file, &byte, 1));
    EXPECT_FALSE(PutSpaces(file, 1));
    EXPECT_EQ(file.position, 0);
    WriteLineEnd(file);
    CloseFile(file);
    EXPECT_EQ(IoStatus, kCodeAccessDenied);
    EXPECT_EQ(file.mode, ModeClosed);
    EXPECT_EQ(Contents(), "");
    // a new code from an open replaces it
    AssignName(file, "missing.txt");
    OpenInput(file);
    EXPECT_EQ(IoStatus, kCodeFileNotFound);
    // and reading does nothing while one is pending
    fake.files[kDataName].bytes = {'7'};
    AssignName(file, kDataName);
    OpenInput(file);
    // The record is open and its file holds a token byte, but the scanner returns at once because
    // the code from the failed open is still pending.
    EXPECT_EQ(NextToken(), "");
    EXPECT_EQ(IoStatus, kCodeFileNotFound);
}

TEST_F(TextFileTest, AFailedWriteStillEmptiesTheBufferAndLaterBytesGoOn) {
    OpenWriting();
    // failAt is a position in the whole sequence of requests, so those made by the open have to be
    // counted in.
    fake.failAt = fake.requests.size() + 1;  // the next request: the first write
    fake.failCode = kCodeWriteFault;
    // The 300 bytes split into 128, 128 and 44. The first piece is lost with the failed write, the
    // second reaches the file and the rest stays in the buffer. The result is still true, since a
    // pending code is looked at only on entry.
    EXPECT_TRUE(PutBytes(file, reinterpret_cast<const std::uint8_t*>(std::string(300, 'w').data()), 300));
    EXPECT_EQ(IoStatus, kCodeWriteFault);
    EXPECT_EQ(Contents(), std::string(128, 'w'));  // the second piece
    EXPECT_EQ(file.position, 44);
}

TEST_F(TextFileTest, AFailedReadEndsTheDataWithThePlatformsCode) {
    // 126 blanks and "98" fill the first block of 128 exactly, so the scanner has to read again
    // before it can tell that the token is over.
    std::string contents(126, ' ');
    contents += "98  ";
    OpenReading(contents);
    fake.failAt = fake.requests.size() + 2;  // the second read, in the middle of the token
    fake.failCode = kCodeReadFault;
    // ReadBlock leaves an empty window when it fails, which the scanner takes as the end of the
    // data. The digits already collected are returned and the code goes to IoStatus.
    EXPECT_EQ(NextToken(), "98");
    EXPECT_EQ(IoStatus, kCodeReadFault);
    EXPECT_EQ(file.limit, 0);
    EXPECT_EQ(file.position, 0);
}

}  // namespace
}  // namespace circle
