// Eight chords at a time on AVX2 and FMA, each operation on two halves of four: the
// AVX-512 kernel's lanes and batches where the processor has no AVX-512, so that the
// eight-lane path is held to the exact path on every processor with AVX2. AngleSum never
// takes it (the four-lane AVX2 kernel comes first). This file alone is compiled with AVX2
// and FMA, and what it inlines stays in it.
#include <immintrin.h>

#include <cstdint>

#include "solver/fast_chords/chord_kernels.h"
#include "solver/fast_chords/chord_lanes.h"
#include "solver/fast_chords/vector_lanes.h"

namespace circle::fast_chords {
namespace {

typedef double Doubles __attribute__((vector_size(64)));
typedef std::int64_t Integers __attribute__((vector_size(64)));

constexpr int kHalf = 4;

[[gnu::always_inline]] inline __m256d Half(const Doubles& v, int h) {
    __m256d half;
    __builtin_memcpy(&half, reinterpret_cast<const double*>(&v) + kHalf * h, sizeof half);
    return half;
}

[[gnu::always_inline]] inline void PutHalf(Doubles& v, int h, __m256d half) {
    __builtin_memcpy(reinterpret_cast<double*>(&v) + kHalf * h, &half, sizeof half);
}

struct Avx2EightOps {
    static constexpr bool kFused = true;
    [[gnu::always_inline]] static Doubles MulAdd(Doubles a, Doubles b, Doubles c) {
        Doubles r{};
        for (int h = 0; h < 2; ++h) PutHalf(r, h, _mm256_fmadd_pd(Half(a, h), Half(b, h), Half(c, h)));
        return r;
    }
    [[gnu::always_inline]] static Doubles Sqrt(Doubles v) {
        Doubles r{};
        for (int h = 0; h < 2; ++h) PutHalf(r, h, _mm256_sqrt_pd(Half(v, h)));
        return r;
    }
};

}  // namespace

void Avx2EightChords(const ChordSetup& setup, std::int32_t first, ChordBatch& batch) {
    ChordLanes<VectorLanes<Doubles, Integers, Avx2EightOps>>(setup, first, batch);
}

}  // namespace circle::fast_chords
