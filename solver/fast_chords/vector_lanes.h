// Several chords at a time: the lanes of chord_lanes.h as the compiler's vector types,
// Doubles and Integers of as many 64-bit lanes, for a translation unit compiled for one
// instruction set, which supplies them and the square root, and says whether it has a
// fused multiply-add (Ops::kFused, then Ops::MulAdd). Every function here is inlined
// into that unit's kernel; with Ops local to the unit, none is shared with another unit.
#pragma once

#include <cstdint>

#include "solver/fast_chords/split_square.h"

namespace circle::fast_chords {

template <class Doubles, class Integers, class Ops>
struct VectorLanes {
    using D = Doubles;
    using I = Integers;
    static constexpr int kCount = static_cast<int>(sizeof(D) / sizeof(double));
    static_assert(sizeof(I) == sizeof(D));

    [[gnu::always_inline]] static D Splat(double v) { return D{} + v; }
    [[gnu::always_inline]] static I SplatInteger(std::int64_t v) { return I{} + v; }
    static constexpr std::int64_t BitsOf(double v) { return __builtin_bit_cast(std::int64_t, v); }
    [[gnu::always_inline]] static I Bits(D v) { return reinterpret_cast<I>(v); }
    [[gnu::always_inline]] static D Value(I bits) { return reinterpret_cast<D>(bits); }
    [[gnu::always_inline]] static D Indices(double first) {
        D lanes{};
        for (int k = 0; k < kCount; ++k) lanes[k] = first + k;
        return lanes;
    }
    [[gnu::always_inline]] static I LessEqual(D a, D b) { return reinterpret_cast<I>(a <= b); }
    [[gnu::always_inline]] static I Less(D a, D b) { return reinterpret_cast<I>(a < b); }
    // Of integers within the int32 range: Ops::LessSmall where the instruction set
    // compares 32-bit lanes alone (SSE2), which is exact for them.
    [[gnu::always_inline]] static I LessSmall(I a, I b) {
        if constexpr (requires { Ops::LessSmall(a, b); })
            return Ops::LessSmall(a, b);
        else
            return reinterpret_cast<I>(a < b);
    }
    [[gnu::always_inline]] static D Select(I mask, D a, D b) { return Value((mask & Bits(a)) | (~mask & Bits(b))); }
    [[gnu::always_inline]] static D MulAdd(D a, D b, D c) {
        if constexpr (Ops::kFused) return Ops::MulAdd(a, b, c);
        return a * b + c;
    }
    // c * c - p exactly: the fused multiply-add rounds it once, and it is a double.
    [[gnu::always_inline]] static D SquareError(D c, D p) {
        if constexpr (Ops::kFused) return Ops::MulAdd(c, c, -p);
        return SplitSquareError<VectorLanes>(c, p);
    }
    [[gnu::always_inline]] static D Sqrt(D v) { return Ops::Sqrt(v); }
    [[gnu::always_inline]] static void Store(double* at, D v) { __builtin_memcpy(at, &v, sizeof v); }
    [[gnu::always_inline]] static void StoreInteger(std::int64_t* at, I v) { __builtin_memcpy(at, &v, sizeof v); }
};

}  // namespace circle::fast_chords
