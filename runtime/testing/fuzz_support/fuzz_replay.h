// The replay of a fuzz target's corpus as a test of every build.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/testing/fuzz_support/fuzz_check.h"

namespace circle::fuzz {

// Every input of the directory passes the check, and there are at least fewest of them.
inline void ExpectCorpusPasses(const char* directory, FuzzCheck check, int fewest) {
    const CorpusReplay replay = ReplayCorpus(directory, check);
    EXPECT_EQ(replay.faults, std::vector<std::string>{});
    EXPECT_GE(replay.inputs, fewest);
}

}  // namespace circle::fuzz
