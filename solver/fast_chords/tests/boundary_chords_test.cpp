// The generator of the table of boundary chords (boundary_chords.inc), as long tests, one
// a shard of the range of n: each makes the rows of its shard, for each family of kernels,
// and holds the table's rows for that shard to them. With CIRCLE_PRINT_BOUNDARY_CHORDS=1
// set it prints them as the table writes them ("row " and the row); scripts/boundary-chords.sh
// makes the table from the rows of every shard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/arithmetic/x87_unit.h"
#include "solver/fast_chords/tests/boundary_chords.h"
#include "solver/tests/shards.h"

namespace circle {
namespace {

using testing::BoundaryChord;
using testing::ChordFamily;

bool Printing() {
    const char* print = std::getenv("CIRCLE_PRINT_BOUNDARY_CHORDS");
    return print != nullptr && std::string(print) == "1";
}

// The rows a shard makes on the unit U against the table's.
template <class U>
void CheckShard(int shard) {
    const int first = std::max(1, testing::ShardStart(shard));
    const int last = std::min(testing::kFirstWithoutEvaluation - 1, testing::ShardEnd(shard));
    std::vector<std::string> made;
    for (const ChordFamily family : testing::kChordFamilies)
        for (const BoundaryChord& row : testing::BoundaryChordsOf<U>(family, first, last))
            made.push_back(testing::RowText(row));
    std::sort(made.begin(), made.end());
    std::vector<std::string> table;
    for (const BoundaryChord& row : testing::kBoundaryChords)
        if (row.unit == testing::UnitOf<U>() && first <= row.n && row.n <= last) table.push_back(testing::RowText(row));
    std::sort(table.begin(), table.end());
    if (Printing())
        for (const std::string& row : made) std::printf("row %s\n", row.c_str());
    EXPECT_EQ(made, table) << "n " << first << ".." << last << ": scripts/boundary-chords.sh makes the table again";
}

class BoundaryChords : public ::testing::TestWithParam<int> {};

// Each unit whose exact path the chord kernels stand in for: the software unit, and the
// x87 unit where the host has one (its arctangent is not the software unit's, so neither
// are its rows).
TEST_P(BoundaryChords, OnTheSoftwareUnitAreThoseOfTheTable) { CheckShard<SoftUnit>(GetParam()); }
#if CIRCLE_HAVE_X87
TEST_P(BoundaryChords, OnTheX87UnitAreThoseOfTheTable) { CheckShard<X87Unit>(GetParam()); }
#endif

INSTANTIATE_TEST_SUITE_P(Shards, BoundaryChords, ::testing::Range(0, testing::kShardCount),
                         [](const ::testing::TestParamInfo<int>& shard) { return testing::ShardName(shard.param); });

}  // namespace
}  // namespace circle
