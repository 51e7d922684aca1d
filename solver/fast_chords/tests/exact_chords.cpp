#include "solver/fast_chords/tests/exact_chords.h"

#include <cmath>

#include "runtime/arithmetic/soft/bit_copy.h"
#include "runtime/arithmetic/x87_unit.h"
#include "runtime/real6/real_arithmetic.h"
#include "runtime/testing/fake_platform.h"
#include "runtime/testing/run_state.h"
#include "solver/angle_sum.h"
#include "solver/find_radius.h"

namespace circle::testing {
namespace {

constexpr int kDoubleFractionBits = 52;
constexpr std::int32_t kDoubleBias = 1023;
constexpr int kBelowDouble = 11;

template <class U>
typename U::Value Rounded(typename U::Value v) {
    bool fits = true;
    return RoundedOnUnit<U>(v, fits);
}

template <class U>
soft::Value BitsOf(typename U::Value v) {
    return U::ToBits(v);
}

double ExactDouble(soft::Value v) {
    if (!v.normal) return 0;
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
ExactChord ExactChordOf(soft::Value twiceSquare, std::int32_t i) {
    using namespace angle_sum_detail;
    const typename U::Value square = U::FromBits(twiceSquare);
    ExactChord chord;
    const typename U::Value quotient = CosineOf<U>(i, square);
    chord.quotient = BitsOf<U>(quotient);
    const typename U::Value cosine = Rounded<U>(quotient);
    chord.cosine = DoubleOfReal6Value(BitsOf<U>(cosine));
    const typename U::Value arcTangent = ArcTangent<U>(TangentOf<U>(cosine));
    chord.theta = BitsOf<U>(U::Abs(arcTangent));
    const typename U::Value stored = Rounded<U>(arcTangent);
    chord.arcTangent = DoubleOfReal6Value(BitsOf<U>(stored));
    const typename U::Value turned = U::Add(stored, U::FromBits(kPi));
    chord.turned = BitsOf<U>(turned);
    chord.angle = DoubleOfReal6Value(
        BitsOf<U>(TakesPi(U::Compare(stored, U::FromSingle(kSingleZero))) ? Rounded<U>(turned) : stored));
    return chord;
}

template std::vector<Real6> EvaluatedRadii<SoftUnit>(int n);
template ExactChord ExactChordOf<SoftUnit>(soft::Value twiceSquare, std::int32_t i);
#if CIRCLE_HAVE_X87
template std::vector<Real6> EvaluatedRadii<X87Unit>(int n);
template ExactChord ExactChordOf<X87Unit>(soft::Value twiceSquare, std::int32_t i);
#endif

double SumAfter(double sum, double angle) {
    return DoubleOfReal6Value(Rounded<SoftUnit>(SoftUnit::Add(ValueOfDouble(sum), ValueOfDouble(angle))));
}

double DoubleOfReal6Value(soft::Value v) { return ExactDouble(v); }

soft::Value ValueOfDouble(double v) {
    if (v == 0) return Extended{0, 0};
    const auto bits = soft::BitCopy<std::uint64_t>(v);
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
    const double unit = std::ldexp(1.0, exponent - kDoubleFractionBits);
    const double high = ExactDouble(exact);
    const double rest = static_cast<double>(static_cast<std::int64_t>(exact.significand & ((1u << kBelowDouble) - 1))) *
                        std::ldexp(1.0, exact.exponent - soft::kBias - 63);
    const double signedRest = exact.sign ? -rest : rest;
    return ((computed - high) - signedRest) / unit;
}

}  // namespace circle::testing
