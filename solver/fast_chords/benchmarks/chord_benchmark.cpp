// Nanoseconds a chord over the 17 evaluations of the search for n = 18749: each kernel
// alone, each kernel's whole sum on each unit (its chords on that unit's exact path
// included), the exact path of each unit and the plain double port.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"
#include "solver/angle_sum.h"
#include "solver/benchmarks/device_platform.h"
#include "solver/benchmarks/double_port.h"
#include "solver/fast_angle_sum.h"
#include "solver/fast_chords/chord_kernels.h"
#include "solver/find_radius.h"

namespace circle::bench {
namespace {

constexpr std::int16_t kChords = 18749;

// The trial radii the search evaluates.
const std::vector<Real6>& Radii() {
    // Built on the first call and kept, so the search runs once and all the benchmarks time the
    // same radii.
    static const std::vector<Real6> radii = [] {
        PrepareProgram(kChords);
        SoftUnit::ClearFlags();
        std::vector<Real6> found;
        SearchRadius<SoftUnit>([&](const SearchPass& pass) {
            // Passes that summed no chords are left out, so the size of the list is the number of
            // evaluations SetChordTime multiplies by.
            if (pass.evaluated) found.push_back(pass.mid);
        });
        return found;
    }();
    return radii;
}

template <class Unit>
typename Unit::Value TwiceSquare(Real6 x) {
    const auto radius = LoadReal6<Unit>(x);
    // Only the squaring can round: multiplying by two just raises the exponent.
    return Unit::Multiply(Unit::Multiply(radius, radius), Unit::FromSingle(kSingleTwo));
}

void SetChordTime(benchmark::State& state) {
    // The rate is chords per iteration times iterations over the time, and kInvert turns it into
    // seconds a chord. With 17 radii an iteration is 17 * 18749 = 318733 chords, so 1 ms an
    // iteration shows as about 3.1 ns.
    state.counters["time/chord"] =
        benchmark::Counter(static_cast<double>(Radii().size()) * kChords,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Kernel(benchmark::State& state, fast_chords::ChordKernel kernel) {
    fast_chords::ChordBatch batch;
    for (auto _ : state) {
        for (const Real6 x : Radii()) {
            fast_chords::ChordSetup setup;
            // The setup is filled only for 2x^2 from 2^-900 to 2^900; radii up to 10000 give at
            // most 2e8.
            ChordSetupOf(TwiceSquare<SoftUnit>(x), fast_chords::kChordWindows, &setup);
            // A kernel always fills whole batches: 18749 = 292 * 64 + 61, so the 293rd starts at
            // chord 18689 and computes three lanes past the last chord, whose cost falls on the
            // 18749 counted.
            for (std::int32_t first = 1; first <= kChords; first += fast_chords::kChordBatch) {
                kernel(setup, first, batch);
                benchmark::DoNotOptimize(batch);
            }
        }
    }
    SetChordTime(state);
}

// A kernel's whole sum on a unit, its fallbacks on that unit's exact path.
template <class Unit>
void KernelSum(benchmark::State& state, fast_chords::ChordKernel kernel) {
    X87Unit::LoadControlWord();
    for (auto _ : state)
        for (const Real6 x : Radii())
            benchmark::DoNotOptimize(
                FastChordSumWith<Unit>(kernel, fast_chords::kChordWindows, TwiceSquare<Unit>(x), kChords, nullptr));
    SetChordTime(state);
    // Counted in a separate pass after the timed loop, since the tally walks every lane of a batch
    // and would add to the time.
    FastSumCounts counts;
    for (const Real6 x : Radii())
        FastChordSumWith<Unit>(kernel, fast_chords::kChordWindows, TwiceSquare<Unit>(x), kChords, &counts);
    state.counters["exact/chord"] = static_cast<double>(counts.exactChords) / static_cast<double>(counts.chords);
}

// AngleSum's loop on a unit chord pair by chord pair, without the kernels.
template <class Unit>
void ExactLoop(benchmark::State& state) {
    X87Unit::LoadControlWord();
    for (auto _ : state) {
        for (const Real6 x : Radii()) {
            const auto twiceSquare = TwiceSquare<Unit>(x);
            // The pairs start at 1, 3, ... 18747 and so end with chord 18748, leaving 18749 to be
            // added alone below. This relies on kChords being odd: with an even one the last pair
            // would already hold the last chord, and it would be added twice.
            auto sum = LoadReal6<Unit>(kReal6Zero);
            for (std::int32_t i = 1; i < kChords; i += 2)
                sum = angle_sum_detail::AddChordPair<Unit>(sum, i, twiceSquare);
            benchmark::DoNotOptimize(angle_sum_detail::AddChordApart<Unit>(sum, kChords, twiceSquare));
        }
    }
    SetChordTime(state);
}

void DoublePort(benchmark::State& state) {
    for (auto _ : state)
        for (const Real6 x : Radii())
            benchmark::DoNotOptimize(
                DoubleAngleSum(static_cast<double>(X87Unit::FromBits(Real6ToExtended(x))), kChords));
    // The conversion to double above is exact, as a Real6 has 40 significant bits and a double 53.
    SetChordTime(state);
}

int RegisterKernels() {
    for (const fast_chords::NamedChordKernel& named : fast_chords::AvailableChordKernels()) {
        benchmark::RegisterBenchmark((std::string("Kernel/") + named.name).c_str(), Kernel, named.kernel);
        benchmark::RegisterBenchmark((std::string("KernelSum/") + named.name).c_str(), KernelSum<SoftUnit>,
                                     named.kernel);
#if CIRCLE_HAVE_X87
        benchmark::RegisterBenchmark((std::string("KernelSumX87/") + named.name).c_str(), KernelSum<X87Unit>,
                                     named.kernel);
#endif
    }
    return 0;
}
// Its initializer runs before main, so the kernels are registered by the time the benchmarks are
// run; the value itself means nothing.
const int kRegistered = RegisterKernels();

BENCHMARK(ExactLoop<SoftUnit>);
BENCHMARK(ExactLoop<X87Unit>);
BENCHMARK(DoublePort);

}  // namespace
}  // namespace circle::bench

BENCHMARK_MAIN();
