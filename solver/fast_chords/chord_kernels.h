// The chord kernels this processor can run, and the one AngleSum takes.
#pragma once

#include <span>

#include "solver/fast_chords/chord_batch.h"

namespace circle::fast_chords {

// The windows of the error bounds derived in chord_lanes.h.
inline constexpr ChordWindows kChordWindows{4, 8, 1};

struct NamedChordKernel {
    const char* name;
    ChordKernel kernel;
};

// Every kernel the processor runs, the one AngleSum takes first and the scalar one last.
std::span<const NamedChordKernel> AvailableChordKernels();

// The fastest of them, chosen on first use from the processor's own answers (never at
// load, so that no probe runs before the run's start has set up its handlers).
ChordKernel ChosenChordKernel();

// One chord at a time, on every host.
void ScalarChords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch);

#if CIRCLE_VECTOR_CHORDS
// Two chords at a time with SSE2 (every x86-64 processor), four with AVX2 and FMA, eight
// with AVX-512: for processors that have them, whatever the build's baseline.
void Sse2Chords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch);
void Avx2Chords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch);
void Avx512Chords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch);
#endif

#if CIRCLE_SIMD128_CHORDS
// Eight chords at a time with WebAssembly's SIMD128: present only in a module linked with
// it (a module that holds it does not load where the engine has no SIMD128), null in the
// others.
[[gnu::weak]] void Simd128Chords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch);
#endif

}  // namespace circle::fast_chords
