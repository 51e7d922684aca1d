// The replay of the fuzz target's corpus.
#include <gtest/gtest.h>

#include "runtime/arithmetic/soft/fuzz/soft_unit_check.h"
#include "runtime/testing/fuzz_support/fuzz_replay.h"

namespace circle::fuzz {
namespace {

TEST(FuzzCorpus, SoftUnitInputsPassTheCheck) { ExpectCorpusPasses(CIRCLE_FUZZ_CORPUS, CheckSoftUnit, 5); }

}  // namespace
}  // namespace circle::fuzz
