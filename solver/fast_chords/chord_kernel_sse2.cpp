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

// Each 64-bit lane's low 32-bit half into both of its halves.
constexpr int kLowHalves = _MM_SHUFFLE(2, 2, 0, 0);

struct Sse2Ops {
    static constexpr bool kFused = false;
    [[gnu::always_inline]] static Doubles Sqrt(Doubles v) { return _mm_sqrt_pd(v); }
    // a < b for 64-bit lanes whose values lie in the int32 range: SSE2 compares 32-bit
    // lanes alone, and the low half's answer holds for the whole lane.
    [[gnu::always_inline]] static Integers LessSmall(Integers a, Integers b) {
        const __m128i less = _mm_cmpgt_epi32(reinterpret_cast<__m128i>(b), reinterpret_cast<__m128i>(a));
        return reinterpret_cast<Integers>(_mm_shuffle_epi32(less, kLowHalves));
    }
};

}  // namespace

void Sse2Chords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    ChordLanes<VectorLanes<Doubles, Integers, Sse2Ops>>(setup, first, batch);
}

}  // namespace circle::fast_chords
