// The whole search for n = 18749 (17 evaluations of 18,749 chords) on the program's code,
// beside the bare x87 loop of the same operations.
#include <benchmark/benchmark.h>

#include "runtime/arithmetic/x87_unit.h"
#include "runtime/frame/start_up.h"
#include "runtime/platform/platform.h"
#include "runtime/real6/real6.h"
#include "runtime/run_codes/run_codes.h"
#include "solver/benchmarks/bare_search.h"
#include "solver/find_radius.h"

namespace circle::bench {
namespace {

constexpr std::int16_t kChords = 18749;
// The search halves 0..10000 twenty times. Midpoints 5000, 7500 and 8750 are at most half of 18749
// and are settled without a sum; the 17 from 9375 on need one each.
constexpr int kEvaluations = 17;

// Standard output is a character device that takes every byte; nothing else is used.
RequestCode Refuse(const char*, Handle*) { return kCodeAccessDenied; }
RequestCode AnswerDevice(Handle, bool* answer) {
    *answer = true;
    return 0;
}
RequestCode ReadNothing(Handle, std::uint8_t*, std::uint16_t, std::uint16_t* done) {
    *done = 0;
    return 0;
}
RequestCode TakeAll(Handle, const std::uint8_t*, std::uint16_t count, std::uint16_t* done) {
    *done = count;
    return 0;
}
RequestCode CloseNothing(Handle) { return 0; }
void DropByte(std::uint8_t) {}
void IgnoreEvents(const EventHandlers&) {}
void Nothing() {}
const char* NoEnvironment(std::size_t) { return nullptr; }
void Abort(std::uint8_t) { std::abort(); }

// The initialisers are positional, so their order must follow the members of PlatformServices.
const PlatformServices kDevicePlatform{Refuse,   Refuse,       AnswerDevice, ReadNothing,   TakeAll, CloseNothing,
                                       DropByte, IgnoreEvents, Nothing,      NoEnvironment, Abort};

void PrepareProgram() {
    platform = &kDevicePlatform;
    StartUp();
    X87Unit::LoadControlWord();
    // AngleSum works in chord pairs only when no fault flag is pending at its start, so a leftover
    // flag would change the path being timed.
    X87Unit::ClearFlags();
    n = kChords;
}

void ProgramSearch(benchmark::State& state) {
    PrepareProgram();
    int evaluations = 0;
    // This untimed run checks the work before it is measured: the callback counts the passes that
    // needed a sum, and the radius is widened to extended so that it can be compared exactly with
    // the bare loop's.
    const Real6 lo = SearchRadius<X87Unit>([&](const SearchPass& pass) { evaluations += pass.evaluated ? 1 : 0; });
    if (X87Unit::FromBits(Real6ToExtended(lo)) != BareSearch(kChords) || evaluations != kEvaluations) {
        state.SkipWithError("the program's search and the bare loop disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(SearchRadius<X87Unit>());
    // One iteration sums 17 * 18749 = 318733 chords, and kIsRate divides the total by the elapsed
    // time.
    state.counters["chords/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEvaluations * kChords,
                                                    benchmark::Counter::kIsRate);
}

void BareLoopSearch(benchmark::State& state) {
    // No PrepareProgram is needed here: BareSearch gets its chord count as an argument and uses
    // neither the platform nor n.
    for (auto _ : state) benchmark::DoNotOptimize(BareSearch(kChords));
    state.counters["chords/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEvaluations * kChords,
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(ProgramSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLoopSearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace circle::bench

BENCHMARK_MAIN();
