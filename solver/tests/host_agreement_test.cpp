// The search gives every host the bytes it gives on x86-64: circle.out's text and the
// number of trace lines, on each unit the host has. A sample of 1 n in 97 is compared
// with the outcomes recorded on x86-64 (solver/tests/x86_64_outcomes.h); the whole range,
// in shards, with digests of the outcomes recorded there: on the software unit in the
// suite (label `full`), on the x87 unit in the long tests (label `long`).
//
// To record them again on x86-64: CIRCLE_PRINT_OUTCOMES=1 solver/tests/host_agreement_tests
// prints the sample's rows and the shards' digests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "runtime/testing/arithmetic_units/arithmetic_units.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "solver/find_radius.h"
#include "solver/tests/shards.h"
#include "solver/tests/x86_64_outcomes.h"

namespace circle {
namespace {

struct Outcome {
    std::string text;  // circle.out without its CR LF
    int traceLines = 0;
};

bool Printing() { return std::getenv("CIRCLE_PRINT_OUTCOMES") != nullptr; }

// FNV-1a over the bytes of each outcome's line "n text lines\n".
constexpr std::uint64_t kDigestStart = 0xCBF29CE484222325ULL;
constexpr std::uint64_t kDigestPrime = 0x100000001B3ULL;
std::uint64_t Digest(std::uint64_t digest, const std::string& line) {
    for (const char c : line) digest = (digest ^ static_cast<unsigned char>(c)) * kDigestPrime;
    return digest;
}

template <class Unit>
class HostAgreement : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRunState();
#if CIRCLE_HAVE_X87
        if constexpr (std::is_same_v<Unit, X87Unit>) X87Unit::LoadControlWord();
#endif
        Unit::ClearFlags();
        fake.Install();
        StartUp();  // trace lines go to standard output, a character device
    }
    void TearDown() override { Unit::ClearFlags(); }

    Outcome Search(int value) {
        n = static_cast<std::int16_t>(value);
        fake.standardOutputWrites.clear();
        const Real6 lo = SearchRadius<Unit>([](const SearchPass&) {});
        const RealText text = FormatReal<Unit>(LoadReal6<Unit>(lo), 2);
        const std::string line = std::to_string(value) + "\r\n";
        for (const auto& write : fake.standardOutputWrites) EXPECT_EQ(testing::Text(write), line) << "n = " << value;
        return {std::string(reinterpret_cast<const char*>(text.bytes), text.length),
                static_cast<int>(fake.standardOutputWrites.size())};
    }

    // The digest of the outcomes of one shard of the whole range.
    std::uint64_t ShardDigest(int shard) {
        std::uint64_t digest = kDigestStart;
        for (int value = testing::ShardStart(shard); value <= testing::ShardEnd(shard); ++value) {
            const Outcome outcome = Search(value);
            digest = Digest(
                digest, std::to_string(value) + " " + outcome.text + " " + std::to_string(outcome.traceLines) + "\n");
        }
        return digest;
    }

    testing::FakePlatform fake;
};

static_assert(testing::kShardDigests.size() == testing::kShardCount);

TYPED_TEST_SUITE(HostAgreement, testing::ArithmeticUnits);

TYPED_TEST(HostAgreement, EverySampledNGivesTheOutcomeOfX86_64) {
    int compared = 0;
    for (const testing::RecordedOutcome& recorded : testing::kSampledOutcomes) {
        const Outcome outcome = this->Search(recorded.n);
        if (Printing()) std::printf("    {%d, \"%s\", %d},\n", recorded.n, outcome.text.c_str(), outcome.traceLines);
        EXPECT_EQ(outcome.text, recorded.text) << "n = " << recorded.n;
        EXPECT_EQ(outcome.traceLines, recorded.traceLines) << "n = " << recorded.n;
        ++compared;
    }
    EXPECT_EQ(compared, (kHighestN - kLowestN) / testing::kSampleStep + 1);
}

// Every n in the sample, from the lowest on in steps of 97.
TEST(RecordedOutcomes, AreTheSampleOfEvery97thN) {
    int expected = kLowestN;
    for (const testing::RecordedOutcome& recorded : testing::kSampledOutcomes) {
        EXPECT_EQ(recorded.n, expected);
        expected += testing::kSampleStep;
    }
    EXPECT_GT(expected, kHighestN);
    EXPECT_LE(expected - testing::kSampleStep, kHighestN);
}

// The whole range, on each unit the host has, one shard a test (solver/tests/CMakeLists.txt).
void ExpectShardDigest(int shard, std::uint64_t digest) {
    if (Printing()) std::printf("    0x%016llXULL,  // shard %d\n", static_cast<unsigned long long>(digest), shard);
    EXPECT_EQ(digest, testing::kShardDigests[static_cast<std::size_t>(shard)]) << testing::ShardName(shard);
}
const auto kShardNames = [](const ::testing::TestParamInfo<int>& shard) { return testing::ShardName(shard.param); };

class WholeRangeOnTheSoftwareUnit : public HostAgreement<SoftUnit>, public ::testing::WithParamInterface<int> {};
TEST_P(WholeRangeOnTheSoftwareUnit, GivesTheOutcomesOfX86_64) {
    ExpectShardDigest(GetParam(), ShardDigest(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Shards, WholeRangeOnTheSoftwareUnit, ::testing::Range(0, testing::kShardCount), kShardNames);

#if CIRCLE_HAVE_X87
class WholeRangeOnTheX87Unit : public HostAgreement<X87Unit>, public ::testing::WithParamInterface<int> {};
TEST_P(WholeRangeOnTheX87Unit, GivesTheOutcomesOfX86_64) { ExpectShardDigest(GetParam(), ShardDigest(GetParam())); }
INSTANTIATE_TEST_SUITE_P(Shards, WholeRangeOnTheX87Unit, ::testing::Range(0, testing::kShardCount), kShardNames);
#endif

}  // namespace
}  // namespace circle
