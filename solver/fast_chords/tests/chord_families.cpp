/*
 * Builds a reference kernel for each family from the scalar lanes and tells which family a given
 * kernel belongs to. FamilyOf runs both kernels over sample radii with zero windows and compares
 * their intermediate doubles bit for bit.
 */
#include "solver/fast_chords/tests/chord_families.h"

#include <cmath>
#include <cstring>

#include "solver/fast_angle_sum.h"
#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/tests/exact_chords.h"

namespace circle::testing {
namespace {

using fast_chords::ChordBatch;
using fast_chords::ChordSetup;

template <ChordFamily kFamily>
void FamilyChords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    fast_chords::ChordLanes<FamilyLanes<kFamily>>(setup, first, batch);
}

// Comparing bytes is stricter than ==, as it tells 0 from -0, and it covers whole arrays, lanes
// past the last chord included.
bool SameDoubles(const ChordBatch& a, const ChordBatch& b) {
    return std::memcmp(a.quotient, b.quotient, sizeof a.quotient) == 0 &&
           std::memcmp(a.theta, b.theta, sizeof a.theta) == 0 && std::memcmp(a.turned, b.turned, sizeof a.turned) == 0;
}

// 2x^2 of radii across the search's range (x from 1 to 10000), each with every chord up
// to its diameter: cosines of both signs, angles in each of the arctangent's three ranges.
constexpr double kSampleRadii[] = {1.0000009536743164, 3.7, 17.25, 353.5, 1000.125, 9999.990463256836};

}  // namespace

#if defined(__x86_64__)
// Only this function is compiled for FMA, so a processor without it hits an illegal instruction
// here: ask HasFusedMultiplyAdd first.
[[gnu::target("fma")]] double FusedMultiplyAdd(double a, double b, double c) { return __builtin_fma(a, b, c); }

bool HasFusedMultiplyAdd() {
    // Makes the probe valid even before the runtime's own constructors have run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma");
}
#else
double FusedMultiplyAdd(double a, double b, double c) { return std::fma(a, b, c); }

bool HasFusedMultiplyAdd() { return true; }
#endif

const char* FamilyName(ChordFamily family) { return family == ChordFamily::kFused ? "fused" : "split"; }

fast_chords::ChordKernel FamilyKernel(ChordFamily family) {
    return family == ChordFamily::kFused ? FamilyChords<ChordFamily::kFused> : FamilyChords<ChordFamily::kSplit>;
}

std::optional<ChordFamily> FamilyOf(fast_chords::ChordKernel kernel) {
    for (const ChordFamily family : kChordFamilies) {
        if (family == ChordFamily::kFused && !HasFusedMultiplyAdd()) continue;
        bool same = true;
        for (const double radius : kSampleRadii) {
            Real6 x{};
            if (!ExtendedToReal6(ValueOfDouble(radius), &x)) return std::nullopt;
            ChordSetup setup;
            if (!ChordSetupOf(TwiceSquareOf(x), fast_chords::ChordWindows{0, 0, 0}, &setup)) return std::nullopt;
            // Truncates the diameter to whole chords: radius 3.7 gives 7.
            const auto chords = static_cast<std::int32_t>(2 * radius);
            // Once a batch differs, same stays false, so no further batch runs for this family, at
            // this radius or later ones.
            for (std::int32_t first = 1; first <= chords && same; first += fast_chords::kChordBatch) {
                ChordBatch expected;
                ChordBatch got;
                FamilyKernel(family)(setup, first, expected);
                kernel(setup, first, got);
                same = SameDoubles(expected, got);
            }
        }
        if (same) return family;
    }
    return std::nullopt;
}

}  // namespace circle::testing
