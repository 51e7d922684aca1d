// Replays the fuzzer's seed corpus through the same check, in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "solver/fuzz/run_check.h"

namespace circle::fuzz {
namespace {

TEST(FuzzCorpus, EveryInputEndsAsTheRulesSay) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CIRCLE_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(CheckRunOn(bytes.data(), bytes.size()), "") << entry.path();
        ++inputs;
    }
    EXPECT_GE(inputs, 10);
}

}  // namespace
}  // namespace circle::fuzz
