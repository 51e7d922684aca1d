// Replays the corpus of every fuzz target through its check, in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/fuzz/checks.h"

namespace circle::fuzz {
namespace {

// The name serves both as the corpus subdirectory and as the suffix of the test's name.
struct Target {
    const char* name;
    std::string (*check)(const std::uint8_t*, std::size_t);
};

constexpr Target kTargets[] = {
    {"number_text", CheckNumberText},
    {"format_real", CheckFormatReal},
    {"real6", CheckReal6},
    {"soft_unit", CheckSoftUnit},
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryInputPassesItsCheck) {
    // A missing directory makes the iterator throw, so each target needs its own folder under
    // corpus.
    const std::filesystem::path directory = std::filesystem::path(CIRCLE_RUNTIME_FUZZ_DIR) / "corpus" / GetParam().name;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Stream buffer iterators keep whitespace and line ends, so the check sees the file's
        // exact bytes. An empty file becomes an input of size 0.
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(GetParam().check(bytes.data(), bytes.size()), "") << entry.path();
        ++inputs;
    }
    // Without a minimum, an empty directory would pass with nothing checked.
    EXPECT_GE(inputs, 5);
}

// Test names may hold only letters, digits and underscores, which limits the names in the table.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const auto& target) { return std::string(target.param.name); });

}  // namespace
}  // namespace circle::fuzz
