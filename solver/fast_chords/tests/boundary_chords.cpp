/*
 * Finds the chords whose doubles, kept when the windows are zero, round to another Real6 than the
 * unit's value, and writes them as table rows. BoundaryChordsOf runs a family's kernel twice on
 * each batch, with kChordWindows and with zero windows, and hands the chords that only the second
 * run keeps to BoundaryRow. That compares them with the exact path and records the first step to
 * round wrong, while BoundaryDistance and BoundaryOffset measure how close the unit's value and
 * the double lie to the rounding boundary.
 */
#include "solver/fast_chords/tests/boundary_chords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "runtime/arithmetic/soft/bit_copy.h"
#include "runtime/arithmetic/x87_unit.h"
#include "solver/fast_angle_sum.h"
#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/lane_constants.h"
#include "solver/fast_chords/tests/exact_chords.h"

namespace circle::testing {
namespace {

using fast_chords::ChordBatch;
using fast_chords::ChordSetup;
using fast_chords::kChordBatch;

// The unit's 64 bits keep 24 below a Real6's 40, 11 of them below a double's 53.
constexpr int kDroppedByReal6 = 24;
constexpr int kBelowDouble = 11;

const char* UnitText(ChordUnit unit) { return unit == ChordUnit::kSoftware ? "kSoftware" : "kX87"; }
const char* FamilyText(ChordFamily family) { return family == ChordFamily::kFused ? "kFused" : "kSplit"; }
const char* StepText(ChordStep step) {
    switch (step) {
        case ChordStep::kCosine:
            return "kCosine";
        case ChordStep::kAngle:
            return "kAngle";
        case ChordStep::kAnglePlusPi:
            return "kAnglePlusPi";
    }
    return "";
}

double Rounded(double v) {
    return soft::BitCopy<double>(fast_chords::RoundedToReal6<fast_chords::ScalarLanes>(soft::BitCopy<std::int64_t>(v)));
}

// The sort key of the table, in which x compares byte by byte and not as a number. Step, distance
// and offset are left out, since a chord gives at most one row per unit and family.
auto OrderOf(const BoundaryChord& row) { return std::make_tuple(row.unit, row.n, row.x.bytes, row.chord, row.family); }

// The row of a chord, from its doubles without windows, if they round wrong.
template <class U>
bool BoundaryRow(const ChordBatch& bare, int at, soft::Value twiceSquare, BoundaryChord& row) {
    const ExactChord exact = ExactChordOf<U>(twiceSquare, row.chord);
    if (bare.cosine[at] == exact.cosine && bare.angle[at] == exact.angle) return false;
    // The steps are tested in the order they are made, because a wrong cosine also spoils the
    // angle made from it.
    if (bare.cosine[at] != exact.cosine) {
        row.step = ChordStep::kCosine;
        row.distance = BoundaryDistance(exact.quotient);
        row.offset = BoundaryOffset(bare.quotient[at]);
    } else if (Rounded(bare.theta[at]) != std::abs(exact.arcTangent)) {
        // The unit's arctangent is signed and theta is compared as a magnitude, hence the absolute
        // value above.
        row.step = ChordStep::kAngle;
        row.distance = BoundaryDistance(exact.theta);
        row.offset = BoundaryOffset(bare.theta[at]);
    } else {
        // Cosine and arctangent both round right here, so the wrong angle comes from the step with
        // pi.
        row.step = ChordStep::kAnglePlusPi;
        row.distance = BoundaryDistance(exact.turned);
        row.offset = BoundaryOffset(bare.turned[at]);
    }
    return true;
}

}  // namespace

std::string RowText(const BoundaryChord& row) {
    char text[200];
    // The distance is cut to four decimals, so rows compared as text agree only to that precision.
    std::snprintf(text, sizeof text,
                  "{ChordUnit::%s, ChordFamily::%s, %d, {{{0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}}}, %d, "
                  "ChordStep::%s, %.4f, %lld},",
                  UnitText(row.unit), FamilyText(row.family), row.n, row.x.bytes[0], row.x.bytes[1], row.x.bytes[2],
                  row.x.bytes[3], row.x.bytes[4], row.x.bytes[5], row.chord, StepText(row.step), row.distance,
                  static_cast<long long>(row.offset));
    return text;
}

double BoundaryDistance(soft::Value exact) {
    // Takes the 24 bits a Real6 drops, measures from their midpoint 2^23 and divides by 2^11:
    // dropped bits of 0x800400 lie 1024 above the midpoint and give 0.5.
    const auto dropped = static_cast<std::int64_t>(exact.significand & ((std::uint64_t{1} << kDroppedByReal6) - 1));
    const std::int64_t half = std::int64_t{1} << (kDroppedByReal6 - 1);
    return std::ldexp(static_cast<double>(std::abs(dropped - half)), -kBelowDouble);
}

std::int64_t BoundaryOffset(double computed) {
    // The midpoint of the 13 dropped bits is 4096, so 4099 and 4093 both give 3: the side of the
    // boundary is lost.
    return std::abs((soft::BitCopy<std::int64_t>(computed) & fast_chords::kDroppedMask) - fast_chords::kDroppedHalf);
}

template <class U>
std::vector<BoundaryChord> BoundaryChordsOf(ChordFamily family, int first, int last) {
    std::vector<BoundaryChord> rows;
    const fast_chords::ChordKernel kernel = FamilyKernel(family);
    for (int n = first; n <= last; ++n) {
        for (const Real6 x : EvaluatedRadii<U>(n)) {
            const soft::Value twiceSquare = TwiceSquareOf(x);
            ChordSetup setup;
            ChordSetup bareSetup;
            if (!ChordSetupOf(twiceSquare, fast_chords::kChordWindows, &setup) ||
                !ChordSetupOf(twiceSquare, fast_chords::ChordWindows{0, 0, 0}, &bareSetup))
                std::abort();
            ChordBatch batch;
            ChordBatch bare;
            for (std::int32_t start = 1; start <= n; start += kChordBatch) {
                kernel(setup, start, batch);
                kernel(bareSetup, start, bare);
                // The last batch can run past n, and its lanes beyond n are not chords of this
                // pass.
                for (int at = 0; at < kChordBatch && start + at <= n; ++at) {
                    // Kept without windows, left to the exact path with them.
                    if (bare.exact[at] != 0 || batch.exact[at] == 0) continue;
                    BoundaryChord row{
                        UnitOf<U>(), family, static_cast<std::int16_t>(n), x, start + at, ChordStep::kCosine, 0, 0};
                    if (BoundaryRow<U>(bare, at, twiceSquare, row)) rows.push_back(row);
                }
            }
        }
    }
    std::sort(rows.begin(), rows.end(),
              [](const BoundaryChord& a, const BoundaryChord& b) { return OrderOf(a) < OrderOf(b); });
    return rows;
}

// The template's body is in this source file, so other files can link only the units instantiated
// here.
template std::vector<BoundaryChord> BoundaryChordsOf<SoftUnit>(ChordFamily family, int first, int last);
#if CIRCLE_HAVE_X87
template std::vector<BoundaryChord> BoundaryChordsOf<X87Unit>(ChordFamily family, int first, int last);
#endif

}  // namespace circle::testing
