// The AVX-512 kernel: this file alone is compiled with AVX-512F and FMA, and what it inlines
// stays in it.
#include <immintrin.h>

#include <cstdint>

#include "solver/fast_chords/chord_kernels.h"
#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/vector_lanes.h"

namespace circle::fast_chords {
namespace {

typedef double Doubles __attribute__((vector_size(64)));
typedef std::int64_t Integers __attribute__((vector_size(64)));

constexpr __mmask8 kAllLanes = 0xFF;

struct Avx512Ops {
    static constexpr bool kFused = true;
    [[gnu::always_inline]] static Doubles MulAdd(Doubles a, Doubles b, Doubles c) { return _mm512_fmadd_pd(a, b, c); }
    [[gnu::always_inline]] static Doubles Sqrt(Doubles v) {
        // The zero-masked form with every lane set: the plain one trips a false warning of
        // GCC 12 on an undefined source operand.
        return _mm512_maskz_sqrt_pd(kAllLanes, v);
    }
};

}  // namespace

void Avx512Chords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    ChordLanes<VectorLanes<Doubles, Integers, Avx512Ops>>(setup, first, batch);
}

}  // namespace circle::fast_chords
