// Shards of the whole range of n for tests that run the search for every n: ctest runs
// them in parallel, and each takes about the same time.
#pragma once

#include <cmath>
#include <string>

#include "solver/program.h"

namespace circle::testing {

// Set by the build, which registers one test per shard of the long tests.
inline constexpr int kShardCount = CIRCLE_SHARD_COUNT;
// From this n on, no trial radius has a diameter above n: the search evaluates nothing.
inline constexpr int kFirstWithoutEvaluation = 20000;

// Shard borders over 1..20000 at 20000 * sqrt(i / 16): the work of a search grows with
// n, so the shards take about the same time.
inline int ShardStart(int shard) {
    if (shard == 0) return kLowestN;
    return static_cast<int>(std::lround(kFirstWithoutEvaluation * std::sqrt(shard / double{kShardCount})));
}
inline int ShardEnd(int shard) { return shard + 1 == kShardCount ? kHighestN : ShardStart(shard + 1) - 1; }

// "n_minus_32768_to_0", "n_1_to_5000", ...
inline std::string ShardName(int shard) {
    const int first = ShardStart(shard);
    return (first < 0 ? "n_minus_" + std::to_string(-first) : "n_" + std::to_string(first)) + "_to_" +
           std::to_string(ShardEnd(shard));
}

}  // namespace circle::testing
