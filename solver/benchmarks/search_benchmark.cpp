// The whole search for n = 18749 (17 evaluations of 18,749 chords) on the program's code,
// on each unit, beside the bare x87 loop of the same operations and the plain double port.
#include <benchmark/benchmark.h>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"
#include "runtime/real6/real6.h"
#include "solver/benchmarks/bare_search.h"
#include "solver/benchmarks/device_platform.h"
#include "solver/benchmarks/double_port.h"
#include "solver/find_radius.h"

namespace circle::bench {
namespace {

constexpr std::int16_t kChords = 18749;
constexpr int kEvaluations = 17;

benchmark::Counter ChordRate(const benchmark::State& state) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * kEvaluations * kChords,
                              benchmark::Counter::kIsRate);
}

template <class Unit>
void ProgramSearch(benchmark::State& state) {
    PrepareProgram(kChords);
    X87Unit::LoadControlWord();
    Unit::ClearFlags();
    int evaluations = 0;
    const Real6 lo = SearchRadius<Unit>([&](const SearchPass& pass) { evaluations += pass.evaluated ? 1 : 0; });
    if (X87Unit::FromBits(Real6ToExtended(lo)) != BareSearch(kChords) || evaluations != kEvaluations) {
        state.SkipWithError("the program's search and the bare loop disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(SearchRadius<Unit>());
    state.counters["chords/s"] = ChordRate(state);
}

void BareLoopSearch(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BareSearch(kChords));
    state.counters["chords/s"] = ChordRate(state);
}

void NoTrace(int) {}

void DoublePortSearch(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DoubleSearch(kChords, NoTrace));
    state.counters["chords/s"] = ChordRate(state);
}

BENCHMARK(ProgramSearch<X87Unit>)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramSearch<SoftUnit>)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLoopSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(DoublePortSearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace circle::bench

BENCHMARK_MAIN();
