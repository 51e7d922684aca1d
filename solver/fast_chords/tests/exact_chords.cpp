/*
 * Recomputes a chord's values one step at a time on the software unit or the x87 unit, so that
 * tests can compare the fast kernels with them at each step. A trial radius becomes 2x^2, and from
 * that and a chord number come the cosine, the arctangent and the angle, which the sum then takes.
 * Bits of the unit pass as soft::Value, stored values as doubles, and the conversions between the
 * two are here as well. A table of function pointers lets a test run the same checks on either
 * unit.
 */
#include "solver/fast_chords/tests/exact_chords.h"

#include <cmath>

#include "runtime/arithmetic/soft/bit_copy.h"
#include "runtime/arithmetic/x87_unit.h"
#include "runtime/real6/real_arithmetic.h"
#include "runtime/testing/fake_platform/fake_platform.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "solver/angle_sum.h"
#include "solver/find_radius.h"

namespace circle::testing {
namespace {

constexpr int kDoubleFractionBits = 52;
constexpr std::int32_t kDoubleBias = 1023;
// The 64-bit significand has this many bits below a double's 53.
constexpr int kBelowDouble = 11;

template <class U>
typename U::Value Rounded(typename U::Value v) {
    bool fits = true;
    return RoundedOnUnit<U>(v, fits);
}

double ExactDouble(soft::Value v) {
    if (!v.normal) return 0;
    // The shift leaves a 53-bit integer, hence the 52 taken from the exponent: a significand of
    // 2^63 with the exponent at the bias gives 2^52 * 2^-52 = 1. Bits shifted out are dropped, not
    // rounded, and UnitsApart relies on that to add them back.
    const double magnitude =
        std::ldexp(static_cast<double>(v.significand >> kBelowDouble), v.exponent - soft::kBias - kDoubleFractionBits);
    return v.sign ? -magnitude : magnitude;
}

}  // namespace

template <class U>
std::vector<Real6> EvaluatedRadii(int value) {
    ResetRunState();
    U::ClearFlags();
    FakePlatform fake;
    fake.Install();
    StartUp();
    // The search takes no argument for this, so the value reaches it through the global n.
    n = static_cast<std::int16_t>(value);
    std::vector<Real6> radii;
    SearchRadius<U>([&](const SearchPass& pass) {
        if (pass.evaluated) radii.push_back(pass.mid);
    });
    return radii;
}

soft::Value TwiceSquareOf(Real6 x) {
    const auto radius = LoadReal6<SoftUnit>(x);
    return SoftUnit::Multiply(SoftUnit::Multiply(radius, radius), SoftUnit::FromSingle(kSingleTwo));
}

template <class U>
ExactChord ExactChordOn(soft::Value twiceSquare, std::int32_t i) {
    using namespace angle_sum_detail;
    const auto square = U::FromBits(twiceSquare);
    ExactChord chord;
    const auto quotient = CosineOf<U>(i, square);
    chord.quotient = U::ToBits(quotient);
    const auto cosine = Rounded<U>(quotient);
    chord.cosine = DoubleOfReal6Value(U::ToBits(cosine));
    const auto arcTangent = ArcTangent<U>(TangentOf<U>(cosine));
    // Theta comes from the arctangent before its store, but the sum with pi below starts from the
    // stored one, as the kernels' steps are bounded separately.
    chord.theta = U::ToBits(U::Abs(arcTangent));
    const auto stored = Rounded<U>(arcTangent);
    chord.arcTangent = DoubleOfReal6Value(U::ToBits(stored));
    const auto turned = U::Add(stored, U::FromBits(kPi));
    // Recorded for every chord, even where the angle does not use it.
    chord.turned = U::ToBits(turned);
    const bool takesPi = TakesPi(U::Compare(stored, U::FromSingle(kSingleZero)));
    chord.angle = DoubleOfReal6Value(U::ToBits(takesPi ? Rounded<U>(turned) : stored));
    return chord;
}

// The header only declares the templates, so each unit a test names needs its instantiation here.
template std::vector<Real6> EvaluatedRadii<SoftUnit>(int n);
#if CIRCLE_HAVE_X87
template std::vector<Real6> EvaluatedRadii<X87Unit>(int n);
#endif

template <class U>
double SumAfterOn(double sum, double angle) {
    const auto total = U::Add(U::FromBits(ValueOfDouble(sum)), U::FromBits(ValueOfDouble(angle)));
    return DoubleOfReal6Value(U::ToBits(Rounded<U>(total)));
}

template ExactChord ExactChordOn<SoftUnit>(soft::Value, std::int32_t);
template double SumAfterOn<SoftUnit>(double, double);
#if CIRCLE_HAVE_X87
template ExactChord ExactChordOn<X87Unit>(soft::Value, std::int32_t);
template double SumAfterOn<X87Unit>(double, double);
#endif

namespace {

template <class U>
soft::Value FastSumOn(fast_chords::ChordKernel kernel, const fast_chords::ChordWindows& windows,
                      soft::Value twiceSquare, std::int32_t last, FastSumCounts* counts) {
    return U::ToBits(FastChordSumWith<U>(kernel, windows, U::FromBits(twiceSquare), last, counts));
}

template <class U>
constexpr ExactPath ExactPathOf(const char* unit, void (*prepare)()) {
    return {unit, ExactChordOn<U>, SumAfterOn<U>, FastSumOn<U>, prepare};
}

constexpr ExactPath kExactPaths[] = {
    ExactPathOf<SoftUnit>("software", SoftUnit::ClearFlags),
#if CIRCLE_HAVE_X87
    ExactPathOf<X87Unit>("x87", X87Unit::LoadControlWord),
#endif
};

}  // namespace

std::span<const ExactPath> ExactPaths() { return kExactPaths; }

double DoubleOfReal6Value(soft::Value v) { return ExactDouble(v); }

soft::Value ValueOfDouble(double v) {
    // Zero has no implied leading bit to restore; -0 also ends here and loses its sign.
    if (v == 0) return Extended{0, 0};
    const auto bits = soft::BitCopy<std::uint64_t>(v);
    // For 1.5 the field is 1023, so the exponent is 0, and the significand becomes
    // 0xC000000000000000.
    const auto exponent = static_cast<std::int32_t>((bits >> kDoubleFractionBits) & 0x7FF) - kDoubleBias;
    const std::uint64_t significand =
        ((bits & ((std::uint64_t{1} << kDoubleFractionBits) - 1)) | (std::uint64_t{1} << kDoubleFractionBits))
        << kBelowDouble;
    return soft::NormalValue(v < 0, exponent + soft::kBias, significand);
}

double UnitsApart(double computed, soft::Value exact) {
    // Both as multiples of 2^-11 of the double's last place: the extended value's 64 bits
    // reach that far below its top, and so does the difference near the double.
    const int exponent = std::ilogb(computed);
    // The unit follows the computed double's exponent, even if the exact value lies across a power
    // of two.
    const double unit = std::ldexp(1.0, exponent - kDoubleFractionBits);
    const double high = ExactDouble(exact);
    const double rest = static_cast<double>(static_cast<std::int64_t>(exact.significand & ((1u << kBelowDouble) - 1))) *
                        std::ldexp(1.0, exact.exponent - soft::kBias - 63);
    const double signedRest = exact.sign ? -rest : rest;
    // The near doubles are subtracted first, so the small rest is not lost in rounding. With
    // computed 1 and exact 1 + 2^-53, high is 1, rest is 1024 * 2^-63 = 2^-53, and the result is
    // -0.5.
    return ((computed - high) - signedRest) / unit;
}

}  // namespace circle::testing
