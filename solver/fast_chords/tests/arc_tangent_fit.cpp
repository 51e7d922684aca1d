#include "solver/fast_chords/tests/arc_tangent_fit.h"

#include <cstddef>

#include "solver/fast_chords/tests/double_double.h"

namespace circle::testing {
namespace {

constexpr int kTerms = fast_chords::kArcTangentTermCount;
// pi as a double-double.
constexpr DoubleDouble kPi{3.141592653589793116, 1.2246467991473532e-16};
// Terms of the series below, past which they are under 2^-106 of the sum for w <= 0.172
// and x^2 <= pi^2.
constexpr int kSeriesTerms = 80;

// cos x by its Taylor series.
DoubleDouble Cosine(DoubleDouble x) {
    const DoubleDouble square = x * x;
    DoubleDouble term = Exactly(1);
    DoubleDouble sum = term;
    for (int k = 1; k < kSeriesTerms / 2; ++k) {
        term = term * -square / Exactly((2.0 * k - 1) * (2.0 * k));
        sum = sum + term;
    }
    return sum;
}

// (arctan z - z) / z^3 = sum over k of (-1)^(k+1) w^k / (2k + 3), w = z^2.
DoubleDouble Remainder(DoubleDouble w) {
    DoubleDouble sum = Exactly(0);
    DoubleDouble power = Exactly(1);
    for (int k = 0; k < kSeriesTerms; ++k) {
        const DoubleDouble term = power / Exactly(2.0 * k + 3);
        sum = k % 2 == 0 ? sum - term : sum + term;
        power = power * w;
    }
    return sum;
}

}  // namespace

std::array<double, kTerms> FittedArcTangentTerms() {
    // tan(pi/8) = sqrt 2 - 1.
    const DoubleDouble tangent = SquareRoot(Exactly(2)) - Exactly(1);
    const DoubleDouble top = tangent * tangent * Exactly(1.0001);
    DoubleDouble nodes[kTerms];
    DoubleDouble newton[kTerms];
    for (int j = 0; j < kTerms; ++j) {
        const DoubleDouble angle = kPi * Exactly(2.0 * j + 1) / Exactly(2.0 * kTerms);
        nodes[j] = top / Exactly(2) * (Exactly(1) - Cosine(angle));
        newton[j] = Remainder(nodes[j]);
    }
    // The Newton form's divided differences, then its expansion into powers of w.
    for (int k = 1; k < kTerms; ++k)
        for (int j = kTerms - 1; j >= k; --j) newton[j] = (newton[j] - newton[j - 1]) / (nodes[j] - nodes[j - k]);
    DoubleDouble power[kTerms];
    for (DoubleDouble& term : power) term = Exactly(0);
    power[0] = newton[kTerms - 1];
    for (int k = kTerms - 2; k >= 0; --k) {
        // power := power * (w - nodes[k]) + newton[k]
        for (int j = kTerms - 1; j >= 1; --j) power[j] = power[j - 1] - power[j] * nodes[k];
        power[0] = newton[k] - power[0] * nodes[k];
    }
    std::array<double, kTerms> terms{};
    for (std::size_t j = 0; j < terms.size(); ++j) terms[j] = Nearest(power[j]);
    return terms;
}

}  // namespace circle::testing
