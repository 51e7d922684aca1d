// The Real6 rounding's reference on cases whose answers are known, and the replay of
// the fuzz target's corpus.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/real6/fuzz/real6_check.h"
#include "runtime/real6/fuzz/real6_oracle.h"
#include "runtime/testing/fuzz_support/fuzz_replay.h"

namespace circle::fuzz {
namespace {

// Pins Real6ByTheRules to literal bytes, and decodes those bytes with ValueOfReal6 to confirm the
// value returned beside them. ValueOfReal6 is itself anchored by a literal, 10000, so the two
// functions cannot pass merely by agreeing with each other.
constexpr std::uint64_t kTop = kExtendedIntegerBit;
constexpr std::uint16_t kOneField = 0x3FFF;

TEST(Real6Oracle, RoundsTiesAwayFromZeroWithinTheLimits) {
    using Bytes = std::array<std::uint8_t, 6>;
    struct Row {
        Extended x;
        bool tooLarge;
        Bytes bytes;
    };
    // One Real6 unit is 2^24 extended units, so 1 << 23 is an exact tie: both distances are 2^23
    // and t goes up by one. In the fourth row t goes from 2^40 - 1 to 2^40, is halved, and the
    // exponent byte becomes 0x82.
    const Row rows[] = {
        {{kTop | (1ULL << 23), kOneField}, false, {0x81, 0x01, 0, 0, 0, 0}},  // 1 + 2^-40
        {{kTop | (1ULL << 23), kOneField | 0x8000}, false, {0x81, 0x01, 0, 0, 0, 0x80}},
        {{kTop | ((1ULL << 23) - 1), kOneField}, false, {0x81, 0, 0, 0, 0, 0}},
        {{~0ULL << 23, kOneField}, false, {0x82, 0, 0, 0, 0, 0}},  // 2 - 2^-40
        {{~0ULL, kOneField - 129}, false, {0, 0, 0, 0, 0, 0}},     // below 2^-128
        {{kTop, kOneField - 128}, false, {0x01, 0, 0, 0, 0, 0}},
        {{0xFFFFFFFFFF000000ULL, kOneField + 126}, false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {{0xFFFFFFFFFF800000ULL, kOneField + 126}, true, {}},  // 2^127 - 2^86
        {{kTop, 0x7FFF}, true, {}},
    };
    for (const Row& row : rows) {
        const ExpectedReal6 r = Real6ByTheRules(row.x);
        EXPECT_EQ(r.tooLarge, row.tooLarge);
        if (!row.tooLarge) {
            EXPECT_EQ(r.bytes, row.bytes);
            EXPECT_EQ(r.value, ValueOfReal6(row.bytes));
        }
    }
    EXPECT_EQ(ValueOfReal6({0x8E, 0, 0, 0, 0x40, 0x1C}), (Extended{0x9C40000000000000ULL, kOneField + 13}));  // 10000
}

TEST(FuzzCorpus, Real6InputsPassTheCheck) { ExpectCorpusPasses(CIRCLE_FUZZ_CORPUS, CheckReal6, 5); }

}  // namespace
}  // namespace circle::fuzz
