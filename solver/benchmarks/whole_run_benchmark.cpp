// The whole program for the heaviest n on each unit, side by side, on the in-memory
// platform, and the double port's search beside them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/arithmetic/x87_unit.h"
#include "runtime/testing/fake_platform/fake_platform.h"
#include "solver/benchmarks/double_port.h"
#include "solver/program.h"

namespace circle {
namespace {

// The heaviest n: 17 evaluations of 18749 chords each.
constexpr char kHeaviestN[] = "18749";

// "87=N" in the environment chooses the software unit.
void RunWholeProgram(benchmark::State& state, const std::vector<std::string>& environment) {
    for (auto _ : state) {
        testing::FakePlatform fake;
        fake.environment = environment;
        fake.files["circle.in"].bytes.assign(kHeaviestN, kHeaviestN + sizeof kHeaviestN - 1);
        fake.Install();
        const std::uint8_t status = fake.Run([] { RunProgram(); });
        if (status != 0) state.SkipWithError("the run failed");
        benchmark::DoNotOptimize(fake.files["circle.out"].bytes.data());
    }
}

void BM_WholeRun_SoftUnit(benchmark::State& state) { RunWholeProgram(state, {"87=N"}); }
BENCHMARK(BM_WholeRun_SoftUnit)->Unit(benchmark::kMillisecond);

#if CIRCLE_HAVE_X87
// The default run, on the x87 unit.
void BM_WholeRun_X87Unit(benchmark::State& state) { RunWholeProgram(state, {}); }
BENCHMARK(BM_WholeRun_X87Unit)->Unit(benchmark::kMillisecond);
#endif

// The plain double port's search for the same n, beside them: not the program's bytes,
// and no file work.
void BM_WholeRun_DoublePortSearch(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bench::DoubleSearch(std::stoi(kHeaviestN), [](int) {}));
}
BENCHMARK(BM_WholeRun_DoublePortSearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace circle

BENCHMARK_MAIN();
