// The two kinds of arithmetic a chord kernel does: with fused multiply-adds (the AVX2 and
// AVX-512 kernels, the scalar one where the compiler has them) or with every product
// rounded and the square's error from split products (SSE2, the scalar kernel elsewhere).
// Kernels of one family give the same doubles bit for bit: each lane is the same IEEE
// operations. A family's lanes as plain doubles, for every host, and its kernel.
#pragma once

#include <cmath>
#include <optional>

#include "solver/fast_chords/chord_kernels.h"
#include "solver/fast_chords/scalar_lanes.h"
#include "solver/fast_chords/split_square.h"

namespace circle::testing {

enum class ChordFamily { kFused, kSplit };

inline constexpr ChordFamily kChordFamilies[] = {ChordFamily::kFused, ChordFamily::kSplit};

const char* FamilyName(ChordFamily family);

// a * b + c rounded once: the processor's own instruction on x86-64 (a C library's fma
// need not be correctly rounded: MinGW-w64's is not), std::fma elsewhere.
double FusedMultiplyAdd(double a, double b, double c);

// Whether FusedMultiplyAdd can run here: on x86-64 only where the processor has FMA.
bool HasFusedMultiplyAdd();

// The scalar lanes with the family's multiply-add and square error.
template <ChordFamily kFamily>
struct FamilyLanes : fast_chords::ScalarLanes {
    static D MulAdd(D a, D b, D c) {
        if constexpr (kFamily == ChordFamily::kFused) return FusedMultiplyAdd(a, b, c);
        return a * b + c;
    }
    static D SquareError(D c, D p) {
        if constexpr (kFamily == ChordFamily::kFused) return FusedMultiplyAdd(c, c, -p);
        return fast_chords::SplitSquareError<FamilyLanes>(c, p);
    }
};

// The chords of a batch on the family's lanes, one at a time.
fast_chords::ChordKernel FamilyKernel(ChordFamily family);

// The family whose doubles a kernel gives, over a sample of chords; none when it gives
// those of neither (the fused family is not tried where FusedMultiplyAdd cannot run).
std::optional<ChordFamily> FamilyOf(fast_chords::ChordKernel kernel);

}  // namespace circle::testing
