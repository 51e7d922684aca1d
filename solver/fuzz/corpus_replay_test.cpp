// Replays the whole-run fuzzer's seed corpus through the same check, in every build.
#include <gtest/gtest.h>

#include "runtime/testing/fuzz_support/fuzz_replay.h"
#include "solver/fuzz/run_check.h"

namespace circle::fuzz {
namespace {

TEST(FuzzCorpus, EveryInputEndsAsTheRulesSay) { ExpectCorpusPasses(CIRCLE_FUZZ_CORPUS, CheckRunOn, 10); }

}  // namespace
}  // namespace circle::fuzz
