#include "solver/fast_chords/tests/exact_chords.h"

#include <cmath>

#include "runtime/arithmetic/soft/bit_copy.h"
#include "runtime/real6/real_arithmetic.h"
#include "runtime/testing/fake_platform/fake_platform.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "solver/angle_sum.h"
#include "solver/find_radius.h"

namespace circle::testing {
namespace {

constexpr int kDoubleFractionBits = 52;
constexpr std::int32_t kDoubleBias = 1023;
constexpr int kBelowDouble = 11;

soft::Value Rounded(soft::Value v) {
    bool fits = true;
    return RoundedOnUnit<SoftUnit>(v, fits);
}

double ExactDouble(soft::Value v) {
    if (!v.normal) return 0;
    const double magnitude =
        std::ldexp(static_cast<double>(v.significand >> kBelowDouble), v.exponent - soft::kBias - kDoubleFractionBits);
    return v.sign ? -magnitude : magnitude;
}

}  // namespace

std::vector<Real6> EvaluatedRadii(int value) {
    ResetRunState();
    SoftUnit::ClearFlags();
    FakePlatform fake;
    fake.Install();
    StartUp();
    n = static_cast<std::int16_t>(value);
    std::vector<Real6> radii;
    SearchRadius<SoftUnit>([&](const SearchPass& pass) {
        if (pass.evaluated) radii.push_back(pass.mid);
    });
    return radii;
}

soft::Value TwiceSquareOf(Real6 x) {
    const auto radius = LoadReal6<SoftUnit>(x);
    return SoftUnit::Multiply(SoftUnit::Multiply(radius, radius), SoftUnit::FromSingle(kSingleTwo));
}

ExactChord ExactChordOf(soft::Value twiceSquare, std::int32_t i) {
    using namespace angle_sum_detail;
    ExactChord chord;
    chord.quotient = CosineOf<SoftUnit>(i, twiceSquare);
    const soft::Value cosine = Rounded(chord.quotient);
    chord.cosine = DoubleOfReal6Value(cosine);
    const soft::Value arcTangent = ArcTangent<SoftUnit>(TangentOf<SoftUnit>(cosine));
    chord.theta = SoftUnit::Abs(arcTangent);
    const soft::Value stored = Rounded(arcTangent);
    chord.turned = SoftUnit::Add(stored, SoftUnit::FromBits(kPi));
    chord.angle = DoubleOfReal6Value(
        TakesPi(SoftUnit::Compare(stored, SoftUnit::FromSingle(kSingleZero))) ? Rounded(chord.turned) : stored);
    return chord;
}

double SumAfter(double sum, double angle) {
    return DoubleOfReal6Value(Rounded(SoftUnit::Add(ValueOfDouble(sum), ValueOfDouble(angle))));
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
