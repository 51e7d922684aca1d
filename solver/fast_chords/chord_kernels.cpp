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
#if CIRCLE_SIMD128_CHORDS
    if (Simd128Chords != nullptr) list.Add("simd128", Simd128Chords);
#endif
    list.Add("scalar", ScalarChords);
    return list;
}

// Found on first use, behind a plain flag rather than in a function's static: a guarded
// static would link the C++ run-time's support into circle, and its start-up allocation.
// Finding them again gives the same list, so a second finder changes nothing.
KernelList found;
bool searched = false;

const KernelList& Kernels() {
    if (!searched) {
        found = FindKernels();
        searched = true;
    }
    return found;
}

}  // namespace

std::span<const NamedChordKernel> AvailableChordKernels() { return {Kernels().kernels.data(), Kernels().count}; }

ChordKernel ChosenChordKernel() { return Kernels().kernels[0].kernel; }

}  // namespace circle::fast_chords
