#include "solver/fast_chords/chord_kernels.h"

#include <array>
#include <cstddef>
#include <cstdint>

#if CIRCLE_VECTOR_CHORDS
#include <cpuid.h>
#endif

#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/scalar_lanes.h"

namespace circle::fast_chords {

void ScalarChords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    ChordLanes<ScalarLanes>(setup, first, batch);
}

namespace {

struct KernelList {
    std::array<NamedChordKernel, 4> kernels{};
    std::size_t count = 0;

    void Add(const char* name, ChordKernel kernel) { kernels[count++] = {name, kernel}; }
};

#if CIRCLE_VECTOR_CHORDS
// The feature bits the choice reads: leaf 1's ECX (FMA, AVX, and OSXSAVE: the system
// saves the registers XCR0 names), leaf 7's EBX (AVX2, AVX-512F), and XCR0's state
// components (SSE and AVX; AVX-512's opmask and upper registers).
constexpr unsigned kLeafFeatures = 1;
constexpr unsigned kLeafExtendedFeatures = 7;
constexpr unsigned kFma = 1u << 12;
constexpr unsigned kOsxsave = 1u << 27;
constexpr unsigned kAvx = 1u << 28;
constexpr unsigned kAvx2 = 1u << 5;
constexpr unsigned kAvx512f = 1u << 16;
constexpr std::uint64_t kAvxState = 0x6;
constexpr std::uint64_t kAvx512State = 0xE0;

struct VectorSupport {
    bool avx2 = false;  // with FMA
    bool avx512 = false;
};

std::uint64_t EnabledState() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

// Three cpuid leaves (0, 1 and 7; each may trap to a hypervisor) and XCR0, asked once.
VectorSupport ProbeVectorSupport() {
    VectorSupport support;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (static_cast<unsigned>(__get_cpuid_max(0, nullptr)) < kLeafExtendedFeatures) return support;
    __cpuid(kLeafFeatures, eax, ebx, ecx, edx);
    if ((ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return support;
    const std::uint64_t state = EnabledState();
    if ((state & kAvxState) != kAvxState) return support;
    const bool fma = (ecx & kFma) != 0;
    __cpuid_count(kLeafExtendedFeatures, 0, eax, ebx, ecx, edx);
    support.avx2 = fma && (ebx & kAvx2) != 0;
    support.avx512 = (ebx & kAvx512f) != 0 && (state & kAvx512State) == kAvx512State;
    return support;
}
#endif

KernelList FindKernels() {
    KernelList list;
#if CIRCLE_VECTOR_CHORDS
    const VectorSupport support = ProbeVectorSupport();
    if (support.avx512) list.Add("avx512", Avx512Chords);
    if (support.avx2) list.Add("avx2", Avx2Chords);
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
