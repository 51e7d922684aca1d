// Several vectors of lanes taken as one: the lanes of vector_lanes.h N times over, each
// operation on every vector in turn, so that N independent chains of dependent operations
// interleave and the processor overlaps their latencies. For an instruction set whose
// vectors are short against that latency (WebAssembly's two doubles). The masks stay the
// vectors' own, which a wider vector type of the compiler's would narrow and widen again.
#pragma once

#include <cstdint>
#include <type_traits>

#include "solver/fast_chords/vector_lanes.h"

namespace circle::fast_chords {

template <class V, int N>
struct Interleaved {
    V part[N];
};

template <class V>
using ElementOf = std::remove_cvref_t<decltype(V{}[0])>;

// f(k) for each part k.
template <class V, int N, class F>
[[gnu::always_inline]] inline Interleaved<V, N> EachPart(F f) {
    Interleaved<V, N> r;
    for (int k = 0; k < N; ++k) r.part[k] = f(k);
    return r;
}

// The operators chord_lanes.h writes, between two of them and with a scalar on either side.
#define CIRCLE_INTERLEAVED_OPERATOR(op)                                                                     \
    template <class V, int N>                                                                               \
    [[gnu::always_inline]] inline Interleaved<V, N> operator op(Interleaved<V, N> a, Interleaved<V, N> b) { \
        return EachPart<V, N>([&](int k) { return a.part[k] op b.part[k]; });                               \
    }                                                                                                       \
    template <class V, int N, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>                   \
    [[gnu::always_inline]] inline Interleaved<V, N> operator op(Interleaved<V, N> a, S s) {                 \
        return EachPart<V, N>([&](int k) { return a.part[k] op static_cast<ElementOf<V>>(s); });            \
    }                                                                                                       \
    template <class V, int N, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>                   \
    [[gnu::always_inline]] inline Interleaved<V, N> operator op(S s, Interleaved<V, N> b) {                 \
        return EachPart<V, N>([&](int k) { return static_cast<ElementOf<V>>(s) op b.part[k]; });            \
    }
CIRCLE_INTERLEAVED_OPERATOR(+)
CIRCLE_INTERLEAVED_OPERATOR(-)
CIRCLE_INTERLEAVED_OPERATOR(*)
CIRCLE_INTERLEAVED_OPERATOR(/)
CIRCLE_INTERLEAVED_OPERATOR(&)
CIRCLE_INTERLEAVED_OPERATOR(|)
CIRCLE_INTERLEAVED_OPERATOR(^)
#undef CIRCLE_INTERLEAVED_OPERATOR

template <class V, int N>
[[gnu::always_inline]] inline Interleaved<V, N>& operator|=(Interleaved<V, N>& a, Interleaved<V, N> b) {
    return a = a | b;
}

template <class V, int N>
[[gnu::always_inline]] inline Interleaved<V, N> operator-(Interleaved<V, N> a) {
    return EachPart<V, N>([&](int k) { return -a.part[k]; });
}

// The lanes of N vectors of VectorLanes<Doubles, Integers, Ops>: lane j of part k is lane
// k * Part::kCount + j of the whole.
template <class Doubles, class Integers, class Ops, int N>
struct InterleavedLanes {
    using Part = VectorLanes<Doubles, Integers, Ops>;
    using D = Interleaved<Doubles, N>;
    using I = Interleaved<Integers, N>;
    static constexpr int kCount = N * Part::kCount;

    [[gnu::always_inline]] static D Splat(double v) {
        return EachPart<Doubles, N>([&](int) { return Part::Splat(v); });
    }
    [[gnu::always_inline]] static I SplatInteger(std::int64_t v) {
        return EachPart<Integers, N>([&](int) { return Part::SplatInteger(v); });
    }
    static constexpr std::int64_t BitsOf(double v) { return Part::BitsOf(v); }
    [[gnu::always_inline]] static I Bits(D v) {
        return EachPart<Integers, N>([&](int k) { return Part::Bits(v.part[k]); });
    }
    [[gnu::always_inline]] static D Value(I bits) {
        return EachPart<Doubles, N>([&](int k) { return Part::Value(bits.part[k]); });
    }
    [[gnu::always_inline]] static D Indices(double first) {
        return EachPart<Doubles, N>([&](int k) { return Part::Indices(first + k * Part::kCount); });
    }
    [[gnu::always_inline]] static I LessEqualInteger(I a, I b) {
        return EachPart<Integers, N>([&](int k) { return Part::LessEqualInteger(a.part[k], b.part[k]); });
    }
    [[gnu::always_inline]] static I LessInteger(I a, I b) {
        return EachPart<Integers, N>([&](int k) { return Part::LessInteger(a.part[k], b.part[k]); });
    }
    [[gnu::always_inline]] static I LessEqual(D a, D b) {
        return EachPart<Integers, N>([&](int k) { return Part::LessEqual(a.part[k], b.part[k]); });
    }
    [[gnu::always_inline]] static D Select(I mask, D a, D b) {
        return EachPart<Doubles, N>([&](int k) { return Part::Select(mask.part[k], a.part[k], b.part[k]); });
    }
    [[gnu::always_inline]] static D MulAdd(D a, D b, D c) {
        return EachPart<Doubles, N>([&](int k) { return Part::MulAdd(a.part[k], b.part[k], c.part[k]); });
    }
    [[gnu::always_inline]] static D SquareError(D c, D p) {
        return EachPart<Doubles, N>([&](int k) { return Part::SquareError(c.part[k], p.part[k]); });
    }
    [[gnu::always_inline]] static D Sqrt(D v) {
        return EachPart<Doubles, N>([&](int k) { return Part::Sqrt(v.part[k]); });
    }
    [[gnu::always_inline]] static void Store(double* at, D v) {
        for (int k = 0; k < N; ++k) Part::Store(at + k * Part::kCount, v.part[k]);
    }
    [[gnu::always_inline]] static void StoreInteger(std::int64_t* at, I v) {
        for (int k = 0; k < N; ++k) Part::StoreInteger(at + k * Part::kCount, v.part[k]);
    }
};

}  // namespace circle::fast_chords
