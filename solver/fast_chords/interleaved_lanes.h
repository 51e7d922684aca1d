// Several groups of lanes at once: the lanes of chord_lanes.h as G independent values of
// another lanes type L, each operation done on the G of them one after another. A chord
// group's steps form one long chain of dependent operations (two divisions and a root
// among them); with the chains of G groups side by side, the processor runs one group's
// operations while another's wait, where one group alone leaves its units idle. Every
// operation is L's own, so the values are L's bit for bit.
#pragma once

#include <cstdint>
#include <type_traits>

namespace circle::fast_chords {

template <class V, int G>
struct Interleaved {
    V part[G];
};

template <class T>
struct IsInterleavedType : std::false_type {};
template <class V, int G>
struct IsInterleavedType<Interleaved<V, G>> : std::true_type {};
template <class T>
concept InterleavedValue = IsInterleavedType<std::remove_cvref_t<T>>::value;

// Part g of an interleaved value; a scalar operand stands for itself in every part.
template <class T>
[[gnu::always_inline]] inline decltype(auto) PartOf(const T& v, int g) {
    if constexpr (InterleavedValue<T>)
        return v.part[g];
    else
        return v;
}

template <class A, class B>
struct InterleavedCount {
    static constexpr int value = InterleavedCount<B, A>::value;
};
template <class V, int G, class B>
struct InterleavedCount<Interleaved<V, G>, B> {
    static constexpr int value = G;
};

// The operation on every part: a result of the parts' type, G of them.
template <class A, class B, class Op>
[[gnu::always_inline]] inline auto EachPart(const A& a, const B& b, Op op) {
    constexpr int kGroups = InterleavedCount<std::remove_cvref_t<A>, std::remove_cvref_t<B>>::value;
    Interleaved<decltype(op(PartOf(a, 0), PartOf(b, 0))), kGroups> r;
    for (int g = 0; g < kGroups; ++g) r.part[g] = op(PartOf(a, g), PartOf(b, g));
    return r;
}

#define CIRCLE_INTERLEAVED_OPERATOR(op)                                                                               \
    template <class A, class B>                                                                                       \
    requires(InterleavedValue<A> || InterleavedValue<B>) [[gnu::always_inline]] inline auto operator op(const A& a,   \
                                                                                                        const B& b) { \
        return EachPart(a, b, [](const auto& x, const auto& y) { return x op y; });                                   \
    }
CIRCLE_INTERLEAVED_OPERATOR(+)
CIRCLE_INTERLEAVED_OPERATOR(-)
CIRCLE_INTERLEAVED_OPERATOR(*)
CIRCLE_INTERLEAVED_OPERATOR(/)
CIRCLE_INTERLEAVED_OPERATOR(&)
CIRCLE_INTERLEAVED_OPERATOR(|)
CIRCLE_INTERLEAVED_OPERATOR(^)
#undef CIRCLE_INTERLEAVED_OPERATOR

template <class V, int G>
[[gnu::always_inline]] inline Interleaved<V, G>& operator|=(Interleaved<V, G>& a, const Interleaved<V, G>& b) {
    for (int g = 0; g < G; ++g) a.part[g] |= b.part[g];
    return a;
}

template <class V, int G>
[[gnu::always_inline]] inline Interleaved<V, G> operator-(const Interleaved<V, G>& a) {
    Interleaved<V, G> r;
    for (int g = 0; g < G; ++g) r.part[g] = -a.part[g];
    return r;
}

template <class V, int G>
[[gnu::always_inline]] inline Interleaved<V, G> operator~(const Interleaved<V, G>& a) {
    Interleaved<V, G> r;
    for (int g = 0; g < G; ++g) r.part[g] = ~a.part[g];
    return r;
}

template <class L, int G>
struct InterleavedLanes {
    using D = Interleaved<typename L::D, G>;
    using I = Interleaved<typename L::I, G>;
    static constexpr int kCount = G * L::kCount;

    // f(g) for every part g.
    template <class T, class F>
    [[gnu::always_inline]] static T Each(F f) {
        T r;
        for (int g = 0; g < G; ++g) r.part[g] = f(g);
        return r;
    }

    [[gnu::always_inline]] static D Splat(double v) {
        return Each<D>([&](int) { return L::Splat(v); });
    }
    [[gnu::always_inline]] static I SplatInteger(std::int64_t v) {
        return Each<I>([&](int) { return L::SplatInteger(v); });
    }
    static constexpr std::int64_t BitsOf(double v) { return L::BitsOf(v); }
    [[gnu::always_inline]] static I Bits(const D& v) {
        return Each<I>([&](int g) { return L::Bits(v.part[g]); });
    }
    [[gnu::always_inline]] static D Value(const I& bits) {
        return Each<D>([&](int g) { return L::Value(bits.part[g]); });
    }
    [[gnu::always_inline]] static D Indices(double first) {
        return Each<D>([&](int g) { return L::Indices(first + g * L::kCount); });
    }
    [[gnu::always_inline]] static I LessSmall(const I& a, const I& b) {
        return Each<I>([&](int g) { return L::LessSmall(a.part[g], b.part[g]); });
    }
    [[gnu::always_inline]] static I Less(const D& a, const D& b) {
        return Each<I>([&](int g) { return L::Less(a.part[g], b.part[g]); });
    }
    [[gnu::always_inline]] static I LessEqual(const D& a, const D& b) {
        return Each<I>([&](int g) { return L::LessEqual(a.part[g], b.part[g]); });
    }
    [[gnu::always_inline]] static D Select(const I& mask, const D& a, const D& b) {
        return Each<D>([&](int g) { return L::Select(mask.part[g], a.part[g], b.part[g]); });
    }
    [[gnu::always_inline]] static D MulAdd(const D& a, const D& b, const D& c) {
        return Each<D>([&](int g) { return L::MulAdd(a.part[g], b.part[g], c.part[g]); });
    }
    [[gnu::always_inline]] static D SquareError(const D& c, const D& p) {
        return Each<D>([&](int g) { return L::SquareError(c.part[g], p.part[g]); });
    }
    [[gnu::always_inline]] static D Sqrt(const D& v) {
        return Each<D>([&](int g) { return L::Sqrt(v.part[g]); });
    }
    [[gnu::always_inline]] static void Store(double* at, const D& v) {
        for (int g = 0; g < G; ++g) L::Store(at + g * L::kCount, v.part[g]);
    }
    [[gnu::always_inline]] static void StoreInteger(std::int64_t* at, const I& v) {
        for (int g = 0; g < G; ++g) L::StoreInteger(at + g * L::kCount, v.part[g]);
    }
};

}  // namespace circle::fast_chords
