// Double-double arithmetic: a value as the unevaluated sum of two doubles, hi + lo with
// |lo| at most half a unit of hi's last place, about 106 bits, from exact sums and
// products of doubles (Dekker's, without a fused multiply-add). For the generator of the
// arctangent's coefficients.
#pragma once

#include <cmath>

namespace circle::testing {

struct DoubleDouble {
    double hi;
    double lo;
};

namespace double_double_detail {

// a + b exactly, for |a| >= |b|, and in general.
inline DoubleDouble QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}
inline DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a as two halves of 26 bits and 27, whose products are exact.
constexpr double kSplitter = 134217729.0;  // 2^27 + 1
inline void Split(double a, double& high, double& low) {
    const double c = kSplitter * a;
    high = c - (c - a);
    low = a - high;
}

inline DoubleDouble TwoProduct(double a, double b) {
    const double p = a * b;
    double ah = 0;
    double al = 0;
    double bh = 0;
    double bl = 0;
    Split(a, ah, al);
    Split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

}  // namespace double_double_detail

inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    using namespace double_double_detail;
    DoubleDouble s = TwoSum(a.hi, b.hi);
    const DoubleDouble t = TwoSum(a.lo, b.lo);
    s = QuickTwoSum(s.hi, s.lo + t.hi);
    return QuickTwoSum(s.hi, s.lo + t.lo);
}
inline DoubleDouble operator-(DoubleDouble a) { return {-a.hi, -a.lo}; }
inline DoubleDouble operator-(DoubleDouble a, DoubleDouble b) { return a + -b; }
inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    using namespace double_double_detail;
    const DoubleDouble p = TwoProduct(a.hi, b.hi);
    return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}
// Three quotient digits, each from the remainder of the ones before.
inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
    const double q1 = a.hi / b.hi;
    DoubleDouble r = a - b * DoubleDouble{q1, 0};
    const double q2 = r.hi / b.hi;
    r = r - b * DoubleDouble{q2, 0};
    const double q3 = r.hi / b.hi;
    return double_double_detail::QuickTwoSum(q1, q2) + DoubleDouble{q3, 0};
}

inline DoubleDouble Exactly(double v) { return {v, 0}; }

// The root, by one Newton step from the double root.
inline DoubleDouble SquareRoot(DoubleDouble a) {
    const double x = std::sqrt(a.hi);
    const DoubleDouble rest = a - double_double_detail::TwoProduct(x, x);
    return Exactly(x) + Exactly(rest.hi / (2 * x));
}

// The nearest double (hi, lo normalised: hi is it but for an exact tie).
inline double Nearest(DoubleDouble a) { return a.hi + a.lo; }

}  // namespace circle::testing
