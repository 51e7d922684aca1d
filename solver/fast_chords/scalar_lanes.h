// One chord at a time: the lanes of chord_lanes.h as plain doubles, for every host.
#pragma once

#include <cstdint>

#include "runtime/arithmetic/soft/bit_copy.h"
#include "runtime/arithmetic/soft/square_root.h"
#include "solver/fast_chords/split_square.h"

namespace circle::fast_chords {

// Whether the compiler turns a fused multiply-add into one instruction here; otherwise
// it would be a library call, and the products are split instead.
#if (defined(__FMA__) || defined(__ARM_FEATURE_FMA)) && defined(__GNUC__) && !defined(CIRCLE_PORTABLE_WIDE)
inline constexpr bool kScalarFusedMultiplyAdd = true;
#else
inline constexpr bool kScalarFusedMultiplyAdd = false;
#endif

struct ScalarLanes {
    using D = double;
    using I = std::int64_t;
    static constexpr int kCount = 1;

    static D Splat(double v) { return v; }
    static I SplatInteger(std::int64_t v) { return v; }
    static constexpr I BitsOf(double v) { return soft::BitCopy<I>(v); }
    static I Bits(D v) { return soft::BitCopy<I>(v); }
    static D Value(I bits) { return soft::BitCopy<D>(bits); }
    static D Indices(double first) { return first; }
    static I Mask(bool b) { return -static_cast<I>(b); }
    static I LessEqual(D a, D b) { return Mask(a <= b); }
    static I Less(D a, D b) { return Mask(a < b); }
    // Of integers within the int32 range.
    static I LessSmall(I a, I b) { return Mask(a < b); }
    static D Select(I mask, D a, D b) { return Value((mask & Bits(a)) | (~mask & Bits(b))); }
    static D MulAdd(D a, D b, D c) {
        if constexpr (kScalarFusedMultiplyAdd) return __builtin_fma(a, b, c);
        return a * b + c;
    }
    // c * c - p exactly, for a Real6 value c and p = c * c rounded.
    static D SquareError(D c, D p) {
        if constexpr (kScalarFusedMultiplyAdd) return __builtin_fma(c, c, -p);
        return SplitSquareError<ScalarLanes>(c, p);
    }
    // The radicands here are positive.
    static D Sqrt(D v) { return soft::PositiveDoubleRoot(v); }
    static void Store(double* at, D v) { *at = v; }
    static void StoreInteger(std::int64_t* at, I v) { *at = v; }
};

}  // namespace circle::fast_chords
