// The cost of the arithmetic units: single operations on operands of the solver's range,
// on each unit, side by side.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/arithmetic/arithmetic_setup.h"
#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"
#include "runtime/real6/real_arithmetic.h"

namespace circle {
namespace {

constexpr std::size_t kOperandCount = 1024;
constexpr std::uint64_t kSeed = 20261222;
// The heaviest n: 17 evaluations of 18749 chords each.
constexpr std::int32_t kHeaviestChords = 18749;
constexpr Extended kOneBits{kExtendedIntegerBit, kExtendedExponentBias};

// Operands as the solver meets them: Real6-sized significands between 2^-20 and 2^14,
// each first operand below its second one (as the partial arctangent wants them).
struct Operands {
    std::array<Extended, kOperandCount> a;
    std::array<Extended, kOperandCount> b;
};

Operands MakeOperands() {
    std::mt19937_64 random(kSeed);
    Operands operands{};
    for (std::size_t i = 0; i < kOperandCount; ++i) {
        const std::uint64_t sa = random() | kExtendedIntegerBit;
        const std::uint64_t sb = random() | kExtendedIntegerBit;
        const auto ea = static_cast<std::uint16_t>(kExtendedExponentBias - 20 + random() % 34);
        const auto eb = static_cast<std::uint16_t>(ea + 1 + random() % 4);
        operands.a[i] = {sa, ea};
        operands.b[i] = {sb, eb};
    }
    return operands;
}

const Operands& SharedOperands() {
    static const Operands operands = MakeOperands();
    return operands;
}

// The ratios t of the solver's partial arctangents, from 2^-9 up to 1 with every binade half
// as likely as the one above (about evenly spread), and the pairs the arctangent gives
// for them: (t, 1) for an argument below 1 and (1, 1/t) for one above.
struct RatioPairs {
    std::array<Extended, kOperandCount> belowOne;  // t
    std::array<Extended, kOperandCount> aboveOne;  // 1/t, rounded
};

RatioPairs MakeRatioPairs() {
    std::mt19937_64 random(kSeed);
    RatioPairs pairs{};
    for (std::size_t i = 0; i < kOperandCount; ++i) {
        const std::uint64_t bits = random();
        const int binade = std::countr_zero(bits | (std::uint64_t{1} << 8));  // 0 .. 8
        const Extended t{random() | kExtendedIntegerBit,
                         static_cast<std::uint16_t>(kExtendedExponentBias - 1 - binade)};
        pairs.belowOne[i] = t;
        pairs.aboveOne[i] = soft::Divide(kOneBits, t);
    }
    return pairs;
}

const RatioPairs& SharedRatioPairs() {
    static const RatioPairs pairs = MakeRatioPairs();
    return pairs;
}

template <class Unit>
void PrepareUnit() {
#if CIRCLE_HAVE_X87
    if constexpr (std::is_same_v<Unit, X87Unit>) X87Unit::LoadControlWord();
#endif
    Unit::ClearFlags();
}

template <class Unit, class Operation>
void RunOnPairs(benchmark::State& state, const std::array<Extended, kOperandCount>& first,
                const std::array<Extended, kOperandCount>& second, Operation operation) {
    PrepareUnit<Unit>();
    std::vector<typename Unit::Value> a, b;
    for (std::size_t i = 0; i < kOperandCount; ++i) {
        a.push_back(Unit::FromBits(first[i]));
        b.push_back(Unit::FromBits(second[i]));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < kOperandCount; ++i) {
            auto r = operation(a[i], b[i]);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kOperandCount));
}

template <class Unit, class Operation>
void RunBinary(benchmark::State& state, Operation operation) {
    RunOnPairs<Unit>(state, SharedOperands().a, SharedOperands().b, operation);
}

template <class Unit>
void BM_Add(benchmark::State& state) {
    RunBinary<Unit>(state, [](auto a, auto b) { return Unit::Add(a, b); });
}
template <class Unit>
void BM_Multiply(benchmark::State& state) {
    RunBinary<Unit>(state, [](auto a, auto b) { return Unit::Multiply(a, b); });
}
template <class Unit>
void BM_Divide(benchmark::State& state) {
    RunBinary<Unit>(state, [](auto a, auto b) { return Unit::Divide(a, b); });
}
template <class Unit>
void BM_SquareRoot(benchmark::State& state) {
    RunBinary<Unit>(state, [](auto a, auto) { return Unit::SquareRoot(a); });
}
template <class Unit>
void BM_PartialArcTangent(benchmark::State& state) {
    RunBinary<Unit>(state, [](auto a, auto b) { return Unit::PartialArcTangent(a, b); });
}
// A pair whose x is a power of two (here 2^15, above every operand), as in the
// solver's arctangents of (|x|, 1): the unit's path without a division.
template <class Unit>
void BM_PartialArcTangentOverOne(benchmark::State& state) {
    RunBinary<Unit>(state, [](auto a, auto) {
        return Unit::PartialArcTangent(a, Unit::FromBits({kExtendedIntegerBit, kExtendedExponentBias + 15}));
    });
}
// The solver's pairs, about evenly spread over the table's ratios: (t, 1) for the
// arctangent of t below 1, and (1, a) for that of a above 1, whose ratio 1/a takes a
// reciprocal.
template <class Unit>
void BM_PartialArcTangentBelowOne(benchmark::State& state) {
    RunOnPairs<Unit>(state, SharedRatioPairs().belowOne, SharedRatioPairs().belowOne,
                     [](auto t, auto) { return Unit::PartialArcTangent(t, Unit::FromBits(kOneBits)); });
}
template <class Unit>
void BM_PartialArcTangentOneOver(benchmark::State& state) {
    RunOnPairs<Unit>(state, SharedRatioPairs().aboveOne, SharedRatioPairs().aboveOne,
                     [](auto a, auto) { return Unit::PartialArcTangent(Unit::FromBits(kOneBits), a); });
}
// 1 - t^2 for the ratios t below 1, as the tangent's 1 - cos^2.
template <class Unit>
void BM_OneMinusSquare(benchmark::State& state) {
    RunOnPairs<Unit>(state, SharedRatioPairs().belowOne, SharedRatioPairs().belowOne,
                     [](auto t, auto) { return Unit::OneMinusSquare(t); });
}
// 2x^2 - i^2 for the chords of the heaviest n on a radius near its root, as the cosine
// forms it.
template <class Unit>
void BM_SubtractInteger(benchmark::State& state) {
    const auto twiceSquare = Unit::FromBits({0xA7A5FC0000000000ULL, kExtendedExponentBias + 27});  // about 1.76e8
    RunBinary<Unit>(state, [twiceSquare, i = std::int32_t{0}](auto, auto) mutable {
        if (++i > kHeaviestChords) i = 1;
        return Unit::SubtractInteger(twiceSquare, i * i);
    });
}
template <class Unit>
void BM_StoreReal6(benchmark::State& state) {
    RunBinary<Unit>(state, [](auto a, auto) { return StoreReal6<Unit>(a, Place{}); });
}

// One operation after another, each on the result of the one before: the latency that
// a chain of dependent operations, like the angle sum's, pays.
template <class Unit, class Operation>
void RunChained(benchmark::State& state, Operation operation) {
    PrepareUnit<Unit>();
    const auto start = Unit::FromBits({0xB504F333F9DE6484ULL, kExtendedExponentBias - 1});  // about 0.707
    const auto factor = Unit::FromBits({0x8000000000001234ULL, kExtendedExponentBias});     // just above 1
    for (auto _ : state) {
        auto r = start;
        for (std::size_t i = 0; i < kOperandCount; ++i) r = operation(r, factor);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kOperandCount));
}

template <class Unit>
void BM_ChainedAdd(benchmark::State& state) {
    RunChained<Unit>(state, [](auto r, auto f) { return Unit::Add(r, f); });
}
template <class Unit>
void BM_ChainedMultiply(benchmark::State& state) {
    RunChained<Unit>(state, [](auto r, auto f) { return Unit::Multiply(r, f); });
}
template <class Unit>
void BM_ChainedDivide(benchmark::State& state) {
    RunChained<Unit>(state, [](auto r, auto f) { return Unit::Divide(r, f); });
}
// The chain through the divisor instead: f / r, r going back and forth between its
// start and f over it.
template <class Unit>
void BM_ChainedDivideByResult(benchmark::State& state) {
    RunChained<Unit>(state, [](auto r, auto f) { return Unit::Divide(f, r); });
}
template <class Unit>
void BM_ChainedSquareRoot(benchmark::State& state) {
    RunChained<Unit>(state, [](auto r, auto) { return Unit::SquareRoot(r); });
}
// arctan(r * f / 1): r stays between 0 and 1.
template <class Unit>
void BM_ChainedPartialArcTangent(benchmark::State& state) {
    RunChained<Unit>(state, [](auto r, auto f) {
        return Unit::PartialArcTangent(Unit::Multiply(r, f),
                                       Unit::FromBits({kExtendedIntegerBit, kExtendedExponentBias}));
    });
}
// arctan(1 / 4r): 4r stays above 1, near 1.9, and its reciprocal is taken each time.
template <class Unit>
void BM_ChainedPartialArcTangentOneOver(benchmark::State& state) {
    RunChained<Unit>(state, [](auto r, auto) {
        const auto four = Unit::FromBits({kExtendedIntegerBit, kExtendedExponentBias + 2});
        return Unit::PartialArcTangent(Unit::FromBits(kOneBits), Unit::Multiply(r, four));
    });
}
template <class Unit>
void BM_ChainedStoreAndLoadReal6(benchmark::State& state) {
    RunChained<Unit>(state, [](auto r, auto) { return LoadReal6<Unit>(StoreReal6<Unit>(r, Place{})); });
}

#define CIRCLE_UNIT_BENCHMARKS(Unit)                     \
    BENCHMARK(BM_Add<Unit>);                             \
    BENCHMARK(BM_Multiply<Unit>);                        \
    BENCHMARK(BM_Divide<Unit>);                          \
    BENCHMARK(BM_SquareRoot<Unit>);                      \
    BENCHMARK(BM_OneMinusSquare<Unit>);                  \
    BENCHMARK(BM_SubtractInteger<Unit>);                 \
    BENCHMARK(BM_PartialArcTangent<Unit>);               \
    BENCHMARK(BM_PartialArcTangentOverOne<Unit>);        \
    BENCHMARK(BM_PartialArcTangentBelowOne<Unit>);       \
    BENCHMARK(BM_PartialArcTangentOneOver<Unit>);        \
    BENCHMARK(BM_StoreReal6<Unit>);                      \
    BENCHMARK(BM_ChainedAdd<Unit>);                      \
    BENCHMARK(BM_ChainedMultiply<Unit>);                 \
    BENCHMARK(BM_ChainedDivide<Unit>);                   \
    BENCHMARK(BM_ChainedDivideByResult<Unit>);           \
    BENCHMARK(BM_ChainedSquareRoot<Unit>);               \
    BENCHMARK(BM_ChainedPartialArcTangent<Unit>);        \
    BENCHMARK(BM_ChainedPartialArcTangentOneOver<Unit>); \
    BENCHMARK(BM_ChainedStoreAndLoadReal6<Unit>)

CIRCLE_UNIT_BENCHMARKS(SoftUnit);

#if CIRCLE_HAVE_X87
CIRCLE_UNIT_BENCHMARKS(X87Unit);
#endif

}  // namespace
}  // namespace circle

BENCHMARK_MAIN();
