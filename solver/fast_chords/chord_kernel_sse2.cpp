// The SSE2 kernel, two chords at a time: every x86-64 processor has it, but no fused
// multiply-add, so the square's error comes from split products.
#include <emmintrin.h>

#include <cstdint>

#include "solver/fast_chords/chord_kernels.h"
#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/vector_lanes.h"

namespace circle::fast_chords {
namespace {

typedef double Doubles __attribute__((vector_size(16)));
typedef std::int64_t Integers __attribute__((vector_size(16)));

struct Sse2Ops {
    static constexpr bool kFused = false;
    [[gnu::always_inline]] static Doubles Sqrt(Doubles v) { return _mm_sqrt_pd(v); }
};

}  // namespace

void Sse2Chords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    ChordLanes<VectorLanes<Doubles, Integers, Sse2Ops>>(setup, first, batch);
}

}  // namespace circle::fast_chords
