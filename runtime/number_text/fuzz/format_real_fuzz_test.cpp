// FormatReal's reference on texts whose answers are known, and the replay of the fuzz
// target's corpus.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/number_text/fuzz/format_real_check.h"
#include "runtime/number_text/fuzz/format_real_oracle.h"
#include "runtime/testing/exact_extended/exact_extended.h"
#include "runtime/testing/fuzz_support/fuzz_replay.h"

namespace circle::fuzz {
namespace {

constexpr std::uint64_t kTop = kExtendedIntegerBit;

TEST(FormatRealOracle, WritesTheTextsOfTheRules) {
    // Without 128-bit integers WriteRealByTheRules gives an empty text and a fault, so each row
    // below would fail for a reason that has nothing to do with the rules.
    if (!kFormatRealReference) GTEST_SKIP() << "no 128-bit integers for the reference";
    using testing::NearestExtended;
    struct Row {
        Extended x;
        std::int16_t width;
        std::int16_t decimals;
        const char* text;
    };
    // The expected texts are literals, so the reference is held to answers it did not compute.
    // Width 17 with decimals -1 gives places = min(8 - 17, -2) = -9, hence the nine digits of
    // 4.95910645; width 12 gives -4, hence 1.000.
    const Row rows[] = {
        {NearestExtended("78.125"), 0, 2, "78.13"},
        {NearestExtended("9.995"), 0, 2, "10.00"},
        {NearestExtended("-0.001"), 0, 2, "-0.00"},
        {NearestExtended("123456789012345678901"), 0, 2, "123456789012345679000.00"},
        {NearestExtended("1e36"), 0, 2, " 1.00000000000000000E+0036"},
        {NearestExtended("0.49591064453125"), 17, -1, " 4.95910645E-0001"},
        {NearestExtended("10000"), 12, -1, " 1.000E+0004"},
        {NearestExtended("-1.5"), 8, 2, "   -1.50"},
        {{0xFFFFFFFFFFFFFFFFULL, 0x7FFE}, 12, -1, " 1.190E+4932"},
        {{kTop, 0x0001}, 12, -1, " 3.362E-4932"},
        {{0, 0x7FFF}, 0, 2, "NAN"},
        {{kTop, 0xFFFF}, 0, 2, "-INF"},
    };
    for (const Row& row : rows) {
        std::string fault;
        EXPECT_EQ(WriteRealByTheRules(row.x, row.width, row.decimals, &fault), row.text) << row.text;
        // A fault leaves the formatted text empty, so the reason has to be checked separately to
        // show up in the failure.
        EXPECT_EQ(fault, "");
    }
}

TEST(FuzzCorpus, FormatRealInputsPassTheCheck) {
    // CheckFormatReal returns the reference's fault as its own, so without the reference any input
    // of full size would count as failing.
    if (!kFormatRealReference) GTEST_SKIP() << "no 128-bit integers for the reference";
    ExpectCorpusPasses(CIRCLE_FUZZ_CORPUS, CheckFormatReal, 5);
}

}  // namespace
}  // namespace circle::fuzz
