// The WebAssembly SIMD128 kernel: eight chords at a time, as four chains of two lanes
// whose operations interleave (under node four ran fastest: fewer leave the latency of
// the divisions and roots idle, more run out of registers). SIMD128 has no fused
// multiply-add, so the square's error comes from split products. This file alone is
// compiled with SIMD128, and what it inlines stays in it; only a module linked with it
// holds the kernel.
#include <wasm_simd128.h>

#include <cstdint>

#include "solver/fast_chords/chord_kernels.h"
#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/vector_lanes.h"

namespace circle::fast_chords {
namespace {

typedef double Doubles __attribute__((vector_size(16)));
typedef std::int64_t Integers __attribute__((vector_size(16)));

// Four chains, or one where every kernel takes one (an unoptimised build).
constexpr int kChains = kInterleavedGroups == 1 ? 1 : 4;

struct Simd128Ops {
    static constexpr bool kFused = false;
    [[gnu::always_inline]] static Doubles Sqrt(Doubles v) {
        return reinterpret_cast<Doubles>(wasm_f64x2_sqrt(reinterpret_cast<v128_t>(v)));
    }
};

}  // namespace

void Simd128Chords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    ChordLanes<VectorLanes<Doubles, Integers, Simd128Ops>, kChains>(setup, first, batch);
}

}  // namespace circle::fast_chords
