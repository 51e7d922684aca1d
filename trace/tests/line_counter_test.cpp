// The record that takes the trace lines: it counts line ends and writes nothing.
#include <gtest/gtest.h>

#include <string>

#include "runtime/number_text/integer_text.h"
#include "runtime/testing/fake_platform/fake_platform.h"
#include "runtime/text_file/text_output.h"
#include "trace/line_counter.h"

namespace circle {
namespace {

class LineCounter : public ::testing::Test {
  protected:
    void SetUp() override {
        fake.Install();
        IoStatus = 0;
        file = TextFile{};
        BindToLineCounter(file);
    }
    testing::FakePlatform fake;
    TextFile file{};
};

TEST_F(LineCounter, CountsEachTraceLineAndMakesNoRequest) {
    for (int i = 0; i < 3; ++i) {
        WriteInteger(file, -32768, 0);
        WriteLineEnd(file);
    }
    EXPECT_EQ(CountedLines(), 3U);
    CloseFile(file);
    EXPECT_EQ(IoStatus, 0);
    EXPECT_TRUE(fake.requests.empty());
    EXPECT_TRUE(fake.standardOutput.empty());
}

TEST_F(LineCounter, CountsLinesThatFillTheBufferAndThoseLeftAtTheClose) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "12345\r\n";  // 350 bytes: two full buffers and a rest
    PutBytes(file, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint16_t>(text.size()));
    EXPECT_EQ(CountedLines(), 36U);  // the two full buffers of 128 bytes
    CloseFile(file);
    EXPECT_EQ(CountedLines(), 50U);
    EXPECT_TRUE(fake.requests.empty());
}

TEST_F(LineCounter, StartsAgainFromZeroWhenBound) {
    WriteLineEnd(file);
    BindToLineCounter(file);
    EXPECT_EQ(CountedLines(), 0U);
}

}  // namespace
}  // namespace circle
