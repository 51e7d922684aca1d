// Integers as text: reading one token of a file as a number, parsing tokens, and
// writing integers with a field width.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/number_text/integer_text.h"
#include "runtime/number_text/parse_integer.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "runtime/text_file/text_input.h"
#include "runtime/text_file/text_output.h"

namespace circle {
namespace {

using testing::FakePlatform;
using testing::Text;

class NumberTextTest : public ::testing::Test {
  protected:
    // The run state, IoStatus included, is shared by the tests, so it is reset before each one.
    // The fake comes next, ahead of any file a test opens.
    void SetUp() override {
        ResetRunState();
        fake.Install();
    }

    // The contents must be in the fake before OpenInput looks for the file. A failing ASSERT here
    // leaves only this helper, not the test that called it.
    void OpenReading(const std::string& contents) {
        fake.files["circle.in"].bytes.assign(contents.begin(), contents.end());
        AssignName(file, "circle.in");
        OpenInput(file);
        ASSERT_EQ(IoStatus, 0);
    }
    // Shows where the previous read stopped, by returning the token that comes next, or "" when
    // none is left.
    std::string NextToken() {
        const Token token = ReadToken(file, kMaxTokenLength);
        return std::string(reinterpret_cast<const char*>(token.bytes), token.length);
    }

    FakePlatform fake;
    TextFile file{};
};

// `status` is the IoStatus expected after ReadInteger, which tells a 0 that was read from a 0 that
// stands for a rejected token.
struct ReadRow {
    std::string text;
    std::int32_t result;
    std::uint16_t status;
    std::string nextToken;  // what a following ReadToken returns
};

std::string Zeros(std::size_t count) { return std::string(count, '0'); }

// Some rows depend on how they are spelled: "\x1A" and "5" are separate literals because the
// hexadecimal escape would otherwise take in the 5, and the null byte is built as a std::string
// because a plain literal would end there. With 32 zeros, "12" directly behind them is an error,
// while a blank in between ends the number properly and leaves "12" as the next token.
const ReadRow kReadRows[] = {
    {"5\r\n", 5, 0, ""},
    {"5", 5, 0, ""},
    {"  -7", -7, 0, ""},
    {"\t\r\n 42 junk", 42, 0, "junk"},
    {"+12", 12, 0, ""},
    {"00012", 12, 0, ""},
    {"$10", 16, 0, ""},
    {"$ff", 255, 0, ""},
    {"-$10", -16, 0, ""},
    {"$FFFFFFFF", -1, 0, ""},
    {"$100000000", 0, 106, ""},
    {"2147483647", 2147483647, 0, ""},
    {"2147483648", 0, 106, ""},
    {"-2147483648", -2147483647 - 1, 0, ""},
    {"-0", 0, 0, ""},
    {"", 0, 0, ""},
    {"   \r\n\r\n  ", 0, 0, ""},
    {"\x1A"
     "5",
     0, 0, ""},
    {"5\x1A", 5, 0, ""},
    {std::string(1, '\0') + "5", 5, 0, ""},
    {"42junk", 0, 106, ""},
    {"3.0", 0, 106, ""},
    {"1e3", 0, 106, ""},
    {"0x10", 0, 106, ""},
    {"1,2", 0, 106, ""},
    {"+-5", 0, 106, ""},
    {"+", 0, 106, ""},
    {"-", 0, 106, ""},
    {"$", 0, 106, ""},
    {"-$", 0, 106, ""},
    {"\xEF\xBB\xBF"
     "5",
     0, 106, ""},
    // A number that fills the 32-byte token and goes on is not read as its first bytes.
    {Zeros(32) + "12", 0, 106, "12"},
    {Zeros(32) + " 12", 0, 0, "12"},
    {Zeros(30) + "12", 12, 0, ""},
    {Zeros(30) + "12 7", 12, 0, "7"},
    {Zeros(30) + "12\x1A", 12, 0, ""},
    {"-0000000000000000000000000000042", -42, 0, ""},         // 32 bytes
    {std::string(96, ' ') + Zeros(30) + "42 9", 42, 0, "9"},  // the token ends at the buffer's end
    {std::string(96, ' ') + Zeros(30) + "429", 0, 106, "9"},
};

TEST_F(NumberTextTest, ReadIntegerTable) {
    for (const ReadRow& row : kReadRows) {
        // A row that was rejected leaves 106 behind, which would fail the check in OpenReading.
        IoStatus = 0;
        OpenReading(row.text);
        EXPECT_EQ(ReadInteger(file), row.result) << '"' << row.text << '"';
        EXPECT_EQ(IoStatus, row.status) << '"' << row.text << '"';
        // The code is cleared once it has been checked, so that it cannot influence the read of
        // the following token.
        IoStatus = 0;
        EXPECT_EQ(NextToken(), row.nextToken) << '"' << row.text << '"';
        // The next row opens the same record again with other contents.
        CloseFile(file);
    }
}

// The second read is the real proof: it still finds the 5, so the first one consumed nothing, and
// the pending code was left as it was.
TEST_F(NumberTextTest, ReadIntegerTakesNothingWhileACodeIsPending) {
    OpenReading("5");
    IoStatus = kCodeAccessDenied;
    EXPECT_EQ(ReadInteger(file), 0);
    EXPECT_EQ(IoStatus, kCodeAccessDenied);
    IoStatus = 0;
    EXPECT_EQ(ReadInteger(file), 5);
}

TEST_F(NumberTextTest, ReadIntegerOnARecordNotOpenForInputGives0And104) {
    // The record has a name but was not opened, and that alone must give the error.
    AssignName(file, "circle.in");
    EXPECT_EQ(ReadInteger(file), 0);
    EXPECT_EQ(IoStatus, kCodeNotOpenForInput);
}

TEST_F(NumberTextTest, AReadFailingInTheMiddleOfANumberKeepsItsCode) {
    // 125 blanks and "123" fill the 128-byte buffer exactly, so "45" can only come with a second
    // transfer.
    OpenReading(std::string(125, ' ') + "123" + "45");
    // Counted from the requests made so far, opening included: the next transfer succeeds and the
    // one after it fails. Setting this before OpenReading would hit another request.
    fake.failAt = fake.requests.size() + 2;
    fake.failCode = kCodeReadFault;
    EXPECT_EQ(ReadInteger(file), 123);  // the bytes collected so far
    EXPECT_EQ(IoStatus, kCodeReadFault);
}

struct ParseRow {
    std::string token;
    std::optional<std::int32_t> value;  // none: rejected
};

// Decimal tokens must fit the signed range, while hexadecimal ones may use all 32 bits and are
// read as two's complement: $FFFFFFFF is -1, so -$FFFFFFFF is 1, and $80000000 is its own
// negative. 4294967296 and $1FFFFFFFF would pass as 0 and -1 if overflow were allowed to wrap.
const ParseRow kParseRows[] = {
    {"0", 0},
    {"-0", 0},
    {"+0", 0},
    {"007", 7},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"4294967296", std::nullopt},
    {"$0", 0},
    {"$7FFFFFFF", 2147483647},
    {"$80000000", -2147483647 - 1},
    {"-$80000000", -2147483647 - 1},
    {"-$FFFFFFFF", 1},
    {"-$1", -1},
    {"+$ff", 255},
    {"$aBcD", 0xABCD},
    {"$0000000000000000000000000000001", 1},
    {"$1FFFFFFFF", std::nullopt},
    {"$FFFFFFFFF", std::nullopt},
    {"$g", std::nullopt},
    {"$-5", std::nullopt},
    {"$$5", std::nullopt},
    {"--5", std::nullopt},
    {"5-", std::nullopt},
    {"5+", std::nullopt},
    {"", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"-$", std::nullopt},
    {"+$", std::nullopt},
    {"A", std::nullopt},
    {"12a", std::nullopt},
    {"1 2", std::nullopt},
};

TEST(ParseInteger, AcceptsASignThenDecimalOrDollarHexadecimalDigitsOnly) {
    for (const ParseRow& row : kParseRows) {
        // No row expects 12345, so a token accepted without its value being stored fails the
        // comparison.
        std::int32_t value = 12345;
        const bool accepted = ParseInteger(reinterpret_cast<const std::uint8_t*>(row.token.data()),
                                           static_cast<std::uint16_t>(row.token.size()), &value);
        EXPECT_EQ(accepted, row.value.has_value()) << '"' << row.token << '"';
        // After a rejection nothing is asked of `value`, so callers should not read a meaning into
        // it.
        if (row.value) {
            EXPECT_EQ(value, *row.value) << '"' << row.token << '"';
        }
    }
}

struct WriteRow {
    std::int32_t value;
    std::int16_t width;
    std::string text;
};

TEST_F(NumberTextTest, WriteIntegerTable) {
    // A width that is too small or negative adds no blanks and cuts nothing off. Width 200 is more
    // than the 128-byte buffer holds, so the padding has to continue across a transfer.
    const WriteRow rows[] = {
        {0, 0, "0"},
        {5, 0, "5"},
        {-5, 0, "-5"},
        {42, 5, "   42"},
        {-42, 1, "-42"},
        {-42, 3, "-42"},
        {-42, 4, " -42"},
        {7, -3, "7"},
        {-2147483647 - 1, 0, "-2147483648"},
        {2147483647, 0, "2147483647"},
        {1, 200, std::string(199, ' ') + "1"},
    };
    AssignName(file, "");
    OpenOutput(file);
    for (const WriteRow& row : rows) {
        fake.standardOutput.clear();
        WriteInteger(file, row.value, row.width);
        // The line end also flushes, which brings the text into the capture before it is compared.
        WriteLineEnd(file);
        EXPECT_EQ(Text(fake.standardOutput), row.text + "\r\n") << row.value << ' ' << row.width;
    }
    EXPECT_EQ(IoStatus, 0);
}

TEST_F(NumberTextTest, WritesPutNothingWhileACodeIsPending) {
    AssignName(file, "");
    OpenOutput(file);
    // Set after OpenOutput, so that only the two writes meet the pending code.
    IoStatus = kCodeWriteFault;
    WriteInteger(file, 5, 3);
    WriteLineEnd(file);
    EXPECT_TRUE(fake.standardOutputWrites.empty());
    // Bytes left in the buffer would come out with a later flush, so the absence of a write is not
    // enough by itself.
    EXPECT_EQ(file.position, 0);
}

// The line end's flush runs whenever its bytes went into the buffer, even when a
// transfer on the way failed.
TEST_F(NumberTextTest, WriteLineEndFlushesAfterAFailedTransferOnTheWay) {
    AssignName(file, "");
    OpenOutput(file);
    // 127 bytes leave room for just one more, which puts the transfer between CR and LF.
    const std::string filler(127, 'f');
    ASSERT_TRUE(PutBytes(file, reinterpret_cast<const std::uint8_t*>(filler.data()), 127));
    // The next request is the one to fail. The capture then holds a single write, "\n", because
    // the failed one is not recorded.
    fake.failAt = fake.requests.size() + 1;
    fake.failCode = kCodeWriteFault;
    WriteLineEnd(file);  // CR fills the buffer: that write fails; LF is flushed
    EXPECT_EQ(IoStatus, kCodeWriteFault);
    ASSERT_EQ(fake.standardOutputWrites.size(), 1U);
    EXPECT_EQ(Text(fake.standardOutputWrites[0]), "\n");
}

}  // namespace
}  // namespace circle
