#include "solver/fast_chords/chord_kernels.h"

#include <array>
#include <cstddef>

#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/scalar_lanes.h"

namespace circle::fast_chords {

void ScalarChords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    ChordLanes<ScalarLanes>(setup, first, batch);
}

namespace {

struct KernelList {
    std::array<NamedChordKernel, 5> kernels{};
    std::size_t count = 0;

    void Add(const char* name, ChordKernel kernel) { kernels[count++] = {name, kernel}; }
};

KernelList FindKernels() {
    KernelList list;
#if CIRCLE_VECTOR_CHORDS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) list.Add("avx512", Avx512Chords);
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        list.Add("avx2", Avx2Chords);
        list.Add("avx2x8", Avx2EightChords);
    }
    list.Add("sse2", Sse2Chords);
#endif
    list.Add("scalar", ScalarChords);
    return list;
}

const KernelList& Kernels() {
    static const KernelList list = FindKernels();
    return list;
}

}  // namespace

std::span<const NamedChordKernel> AvailableChordKernels() { return {Kernels().kernels.data(), Kernels().count}; }

ChordKernel ChosenChordKernel() {
    static const ChordKernel chosen = Kernels().kernels[0].kernel;
    return chosen;
}

}  // namespace circle::fast_chords
