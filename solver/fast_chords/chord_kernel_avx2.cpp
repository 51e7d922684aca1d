// The AVX2 kernel: this file alone is compiled with AVX2 and FMA, and what it inlines
// stays in it.
#include <immintrin.h>

#include <cstdint>

#include "solver/fast_chords/chord_kernels.h"
#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/vector_lanes.h"

namespace circle::fast_chords {
namespace {

typedef double Doubles __attribute__((vector_size(32)));
typedef std::int64_t Integers __attribute__((vector_size(32)));

struct Avx2Ops {
    static constexpr bool kFused = true;
    [[gnu::always_inline]] static Doubles MulAdd(Doubles a, Doubles b, Doubles c) { return _mm256_fmadd_pd(a, b, c); }
    [[gnu::always_inline]] static Doubles Sqrt(Doubles v) { return _mm256_sqrt_pd(v); }
};

}  // namespace

void Avx2Chords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    ChordLanes<VectorLanes<Doubles, Integers, Avx2Ops>>(setup, first, batch);
}

}  // namespace circle::fast_chords
