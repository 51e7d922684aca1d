/*
 * Bisects for the radius whose chords 1..n turn through 6.28 in all, in plain double arithmetic,
 * with DoubleSearch calling DoubleAngleSum for midpoints wider than half of n.
 */
#include "solver/benchmarks/double_port.h"

#include <cmath>

namespace circle::bench {

double DoubleAngleSum(double x, int n) {
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
        const double chord = i;
        const double cosine = (x * x * 2 - chord * chord) / (x * x * 2);
        double angle = std::atan(std::sqrt(1 - cosine * cosine) / cosine);
        if (!(angle >= 0)) angle += 3.14159265358979323846;
        sum += angle;
    }
    return sum;
}

double DoubleSearch(int n, void (*trace)(int)) {
    double lo = 0;
    double hi = 10000;
    while (0.01 < hi - lo) {
        const double mid = (lo + hi) / 2;
        if (mid * 2 <= n) {
            lo = mid;
            continue;
        }
        // The pointer is called unchecked, so it must not be null; midpoints settled by the
        // diameter test above are not traced.
        trace(n);
        if (6.28 > DoubleAngleSum(mid, n))
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

}  // namespace circle::bench
