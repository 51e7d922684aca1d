// The rules for reading n on tokens whose outcomes are known, and the replay of the
// fuzz target's corpus.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/testing/fuzz_support/fuzz_replay.h"
#include "solver/fuzz/number_text_check.h"
#include "solver/fuzz/number_text_oracle.h"

namespace circle::fuzz {
namespace {

TEST(NumberTextOracle, ReadsTheTokensAsTheRulesSay) {
    struct Row {
        std::string text;
        ExpectedRead expected;
    };
    // Each expectation is status, n and bytes consumed. In the second row four skipped bytes and
    // the two digits make 6, with the blank after them unread. The last two rows differ in that 32
    // bytes with more token bytes behind them fail, while 32 bytes ending the input are read.
    const Row rows[] = {
        {"5\r\n", {0, 5, 1}},
        {"\t\r\n 42 junk", {0, 42, 6}},
        {"$FFFFFFFF", {0, -1, 9}},
        {"-$80000000", {201, 0, 10}},
        {"32768", {201, 0, 5}},
        {"2147483648", {106, 0, 10}},
        {"\x1a"
         "5",
         {0, 0, 0}},
        {"  ", {0, 0, 2}},
        {"+", {106, 0, 1}},
        {std::string(32, '0') + "12", {106, 0, 32}},
        {std::string(31, '0') + "7", {0, 7, 32}},
    };
    for (const Row& row : rows) {
        const ExpectedRead r = ReadByTheRules(reinterpret_cast<const std::uint8_t*>(row.text.data()), row.text.size());
        EXPECT_EQ(r.status, row.expected.status) << row.text;
        // Compared on failing rows too, so the oracle must leave n at 0 with 106 and 201.
        EXPECT_EQ(r.n, row.expected.n) << row.text;
        EXPECT_EQ(r.consumed, row.expected.consumed) << row.text;
    }
}

TEST(FuzzCorpus, NumberTextInputsPassTheCheck) { ExpectCorpusPasses(CIRCLE_NUMBER_TEXT_CORPUS, CheckNumberText, 5); }

}  // namespace
}  // namespace circle::fuzz
