#include "solver/fast_angle_sum.h"

#include <algorithm>
#include <type_traits>

#include "runtime/arithmetic/soft/bit_copy.h"
#include "solver/angle_sum.h"
#include "solver/fast_chords/chord_kernels.h"

namespace circle {
namespace {

using fast_chords::ChordBatch;
using fast_chords::ChordKernel;
using fast_chords::ChordSetup;
using fast_chords::ChordWindows;
using fast_chords::kChordBatch;

constexpr int kDoubleFractionBits = 52;
constexpr std::int32_t kDoubleBias = 1023;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << kDoubleFractionBits) - 1;
constexpr std::uint64_t kDoubleIntegerBit = std::uint64_t{1} << kDoubleFractionBits;
constexpr int kBelowDouble = 11;  // extended significand bits beyond a double's
constexpr std::uint64_t kBelowDoubleMask = (std::uint64_t{1} << kBelowDouble) - 1;
constexpr std::int64_t kBelowDoubleHalf = std::int64_t{1} << (kBelowDouble - 1);
constexpr std::int32_t kLargestSetupExponent = 900;
constexpr int kReal6Bits = 40;

// 2^k for a k of the normal range.
double PowerOfTwo(std::int32_t k) {
    return soft::BitCopy<double>(static_cast<std::uint64_t>(k + kDoubleBias) << kDoubleFractionBits);
}

std::int32_t ExponentOf(double v) {
    return static_cast<std::int32_t>((soft::BitCopy<std::uint64_t>(v) >> kDoubleFractionBits) & 0x7FF) - kDoubleBias;
}

// A Real6 value (0, or positive and normal) on the unit, from the double that holds it.
soft::Value ValueOf(double v) {
    if (v == 0) return Extended{0, 0};
    const auto bits = soft::BitCopy<std::uint64_t>(v);
    return soft::NormalValue(false, ExponentOf(v) + soft::kBias,
                             ((bits & kDoubleFractionMask) | kDoubleIntegerBit) << kBelowDouble);
}

// The double of a Real6 value on the unit, 0 or positive and normal.
double DoubleOf(soft::Value v) {
    if (!v.normal) return 0;
    return soft::BitCopy<double>(
        (static_cast<std::uint64_t>(v.exponent - soft::kBias + kDoubleBias) << kDoubleFractionBits) |
        ((v.significand >> kBelowDouble) & kDoubleFractionMask));
}

// A Real6 value (0, or positive and normal) on unit U, from the double that holds it,
// and back.
template <class U>
typename U::Value OnUnit(double v) {
    if constexpr (std::is_same_v<U, SoftUnit>)
        return ValueOf(v);
    else
        return U::FromBits(ValueOf(v));
}

template <class U>
double DoubleOnUnit(typename U::Value v) {
    if constexpr (std::is_same_v<U, SoftUnit>)
        return DoubleOf(v);
    else
        return DoubleOf(U::ToBits(v));
}

template <class U>
double ExactChord(double sum, std::int32_t i, typename U::Value twiceSquare) {
    return DoubleOnUnit<U>(angle_sum_detail::AddChordApart<U>(OnUnit<U>(sum), i, twiceSquare));
}

// The rest of a batch from chord `at` on, each sum on the unit.
template <class U>
double SumOnUnit(const ChordBatch& batch, int at, int count, std::int32_t first, double sum,
                 typename U::Value twiceSquare) {
    for (; at < count; ++at) {
        if (batch.exact[at] != 0) {
            sum = ExactChord<U>(sum, first + at, twiceSquare);
            continue;
        }
        bool fits = true;
        sum = DoubleOnUnit<U>(RoundedOnUnit<U>(U::Add(OnUnit<U>(sum), OnUnit<U>(batch.angle[at])), fits));
    }
    return sum;
}

// The rounding of a sum of `units` to a Real6: half of its last place and the bits it
// keeps, and the first sum of a binade above it.
struct Binade {
    std::uint64_t half;
    std::uint64_t keep;
    std::uint64_t limit;
};

Binade BinadeOf(std::uint64_t units) {
    if (units == 0) return {0, ~std::uint64_t{0}, 1};
    const int top = 63 - std::countl_zero(units);
    const std::uint64_t limit = std::uint64_t{2} << top;
    if (top < kReal6Bits) return {0, ~std::uint64_t{0}, limit};
    const int dropped = top - (kReal6Bits - 1);
    return {std::uint64_t{1} << (dropped - 1), ~((std::uint64_t{1} << dropped) - 1), limit};
}

// The units of a batch's fixed-point sum stay below 2^63.
constexpr int kFixedPointTop = 62;
// Above pi, and so above every angle: the batch's sums stay below its sum + count times it.
constexpr double kLargestAngle = 4;

// A batch's sums in fixed point: units of 2^s, and the angles from `smallest` on, which
// are whole numbers of them.
struct FixedPoint {
    double unit;
    double scale;
    double smallest;

    std::uint64_t UnitsOf(double v) const {
        // Below 2^63 units, so the signed conversion is exact (and one instruction).
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(v * scale));
    }
    double ValueOf(std::uint64_t units) const { return static_cast<double>(static_cast<std::int64_t>(units)) * unit; }
};

// The sums of chords from..to - 1 of a batch, each decided with an angle from `smallest`
// on, one at a time: each sum's binade read from the exact sum.
std::uint64_t SumChordByChord(const ChordBatch& batch, int from, int to, const FixedPoint& fixed, std::uint64_t units,
                              Binade& binade) {
    for (int at = from; at < to; ++at) {
        const std::uint64_t exactSum = units + fixed.UnitsOf(batch.angle[at]);
        if (exactSum >= binade.limit) binade = BinadeOf(exactSum);
        units = (exactSum + binade.half) & binade.keep;
    }
    return units;
}

// The sums of a batch. Each is sum + angle on the unit, rounded to 64 bits and then to a
// Real6. In units of 2^s, chosen so that every sum of the batch is below 2^63 units (each
// adds an angle below pi and a rounding of at most 2^-40 of the sum, which for every sum
// of int32 chords, below 2^34, is under the 4 - pi left over: all stay below sum + 4 count,
// and the double of that is no smaller in exponent), the sum and every angle from 2^(s + 39) on are
// whole numbers of units (their last places are 2^(e - 39)), so their sum is exact in 64
// bits (the unit's rounding does nothing) and the Real6 rounding is one of the integer:
// half its last place added, the bits below it cleared. A batch whose sum or angles are
// smaller (a spread of exponents beyond 23) takes its sums on the unit from that chord on.
// A chord on the exact path has an angle of 0 in the batch, below `smallest` too.
//
// Between such chords, a run of chords is summed with one addition on the chain from sum
// to sum. Each sum is a Real6 of its binade, or the binade's limit rounded up from below:
// a multiple of q, the binade's last place (q = 2 half, or 1 where half is 0). So while
// the binade holds, (sum + a + half) & keep = sum + ((a + half) & keep), the rounded angle
// r added, the same integer. It holds for the whole run where its last sum + half stays
// below the limit: each exact sum, sum + a, is at most the next sum + half - 1 (r > a - half)
// or the next sum itself (half 0), and the sums grow. Where it does not hold, the run is
// summed again chord by chord.
template <class U>
double SumBatch(const ChordBatch& batch, int count, std::int32_t first, double sum, typename U::Value twiceSquare) {
    const std::int32_t scaleExponent = ExponentOf(sum + kLargestAngle * count) - kFixedPointTop;
    const FixedPoint fixed{PowerOfTwo(scaleExponent), PowerOfTwo(-scaleExponent),
                           PowerOfTwo(scaleExponent + kReal6Bits - 1)};
    if (sum != 0 && sum < fixed.smallest) return SumOnUnit<U>(batch, 0, count, first, sum, twiceSquare);
    std::uint64_t units = fixed.UnitsOf(sum);
    Binade binade = BinadeOf(units);
    int at = 0;
    for (;;) {
        const int runStart = at;
        const std::uint64_t runUnits = units;
        for (; at < count; ++at) {
            const double angle = batch.angle[at];
            if (!(angle >= fixed.smallest)) [[unlikely]]
                break;
            units += (fixed.UnitsOf(angle) + binade.half) & binade.keep;
        }
        if (units + binade.half >= binade.limit) [[unlikely]]
            units = SumChordByChord(batch, runStart, at, fixed, runUnits, binade);
        if (at == count) return fixed.ValueOf(units);
        if (batch.exact[at] == 0) return SumOnUnit<U>(batch, at, count, first, fixed.ValueOf(units), twiceSquare);
        const double exact = ExactChord<U>(fixed.ValueOf(units), first + at, twiceSquare);
        if (exact < fixed.smallest) return SumOnUnit<U>(batch, at + 1, count, first, exact, twiceSquare);
        units = fixed.UnitsOf(exact);
        binade = BinadeOf(units);
        ++at;
    }
}

}  // namespace

bool ChordSetupOf(soft::Value twiceSquare, const ChordWindows& windows, ChordSetup* setup) {
    const std::int32_t exponent = twiceSquare.exponent - soft::kBias;
    if (!twiceSquare.normal || twiceSquare.sign || exponent < -kLargestSetupExponent ||
        exponent > kLargestSetupExponent)
        return false;
    // The top 53 bits rounded (at most 2^53, still exact) and the signed rest.
    auto top = twiceSquare.significand >> kBelowDouble;
    auto rest = static_cast<std::int64_t>(twiceSquare.significand & kBelowDoubleMask);
    if (rest >= kBelowDoubleHalf) {
        ++top;
        rest -= std::int64_t{1} << kBelowDouble;
    }
    setup->twiceSquareHigh = static_cast<double>(top) * PowerOfTwo(exponent - kDoubleFractionBits);
    setup->twiceSquareLow = static_cast<double>(rest) * PowerOfTwo(exponent - 63);
    setup->windows = windows;
    return true;
}

template <class U>
typename U::Value FastChordSumWith(ChordKernel kernel, const ChordWindows& windows, typename U::Value twiceSquare,
                                   std::int32_t last, FastSumCounts* counts) {
    ChordSetup setup;
    double sum = 0;
    if (!ChordSetupOf(U::ToBits(twiceSquare), windows, &setup)) {
        for (std::int32_t i = 1; i <= last; ++i) sum = ExactChord<U>(sum, i, twiceSquare);
        if (counts != nullptr) {
            counts->chords += last;
            counts->exactChords += last;
        }
        return OnUnit<U>(sum);
    }
    ChordBatch batch;
    for (std::int32_t first = 1; first <= last; first += kChordBatch) {
        kernel(setup, first, batch);
        const int count = static_cast<int>(std::min<std::int32_t>(kChordBatch, last - first + 1));
        sum = SumBatch<U>(batch, count, first, sum, twiceSquare);
        if (counts != nullptr) {
            counts->chords += count;
            for (int at = 0; at < count; ++at) counts->exactChords += batch.exact[at] != 0 ? 1 : 0;
        }
    }
    // The exact path's divisions and roots would have raised inexact (masked: no run
    // ends on it), as the unit's flags then show.
    U::RaiseInexact();
    return OnUnit<U>(sum);
}

template <class U>
typename U::Value FastChordSum(typename U::Value twiceSquare, std::int32_t last) {
    return FastChordSumWith<U>(fast_chords::ChosenChordKernel(), fast_chords::kChordWindows, twiceSquare, last,
                               nullptr);
}

template SoftUnit::Value FastChordSum<SoftUnit>(SoftUnit::Value, std::int32_t);
template SoftUnit::Value FastChordSumWith<SoftUnit>(ChordKernel, const ChordWindows&, SoftUnit::Value, std::int32_t,
                                                    FastSumCounts*);
#if CIRCLE_HAVE_X87
template X87Unit::Value FastChordSum<X87Unit>(X87Unit::Value, std::int32_t);
template X87Unit::Value FastChordSumWith<X87Unit>(ChordKernel, const ChordWindows&, X87Unit::Value, std::int32_t,
                                                  FastSumCounts*);
#endif

}  // namespace circle
