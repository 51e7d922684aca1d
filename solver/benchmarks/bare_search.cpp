/*
 * Bisects for a radius with x87 operations, rounding the stored results to 40 significant bits.
 * BareSearch halves the interval 0..10000 and compares AngleSum at the midpoint with a target;
 * AngleSum takes each chord from cosine to tangent to angle through Sqrt and ArcTangent. Only
 * bareChords carries over between calls.
 */
#include "solver/benchmarks/bare_search.h"

#include <cstdint>
#include <cstring>

namespace circle::bench {

long long bareChords = 0;

namespace {

long double FromBits(std::uint64_t significand, std::uint16_t signExponent) {
    long double v = 0;
    std::memcpy(&v, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + sizeof significand, &signExponent, sizeof signExponent);
    return v;
}

const long double kPi = FromBits(0xC90FDAA22168C235ULL, 0x4000);
const long double kHalfPi = FromBits(0xC90FDAA22168C235ULL, 0x3FFF);
const long double kQuarterPi = FromBits(0xC90FDAA22168C235ULL, 0x3FFE);
const long double kWidth = FromBits(0xA3D70A3D70A3D70AULL, 0x3FF8);
const long double kTarget = FromBits(0xC8F5C28F5C28F5C3ULL, 0x4001);

// To 40 significant bits, half away from zero on bit 23; below 2^-128 to +0.
inline long double RoundToReal6(long double v) {
    std::uint64_t m;
    std::uint16_t se;
    std::memcpy(&m, &v, sizeof m);
    std::memcpy(&se, reinterpret_cast<const unsigned char*>(&v) + sizeof m, sizeof se);
    if ((se & 0x7FFF) <= 16254) return 0;
    std::uint64_t t = (m >> 24) + ((m >> 23) & 1);
    // Rounding up can carry out of 40 bits: forty ones plus 1 make 2^40, which is stored as 2^39
    // with the exponent one higher.
    if (t == (std::uint64_t{1} << 40)) {
        t = std::uint64_t{1} << 39;
        ++se;
    }
    m = t << 24;
    std::memcpy(&v, &m, sizeof m);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + sizeof m, &se, sizeof se);
    return v;
}

inline long double Sqrt(long double x) {
    long double r;
    __asm__("fsqrt" : "=t"(r) : "0"(x));
    return r;
}

inline long double PartialArcTangent(long double y, long double x) {
    long double r;
    __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

inline long double ArcTangent(long double x) {
    const bool negative = x < 0;
    const long double a = negative ? -x : x;
    long double r;
    if (a == 1)
        r = kQuarterPi;
    else if (a < 1)
        r = PartialArcTangent(a, 1);
    else
        r = kHalfPi - PartialArcTangent(1, a);
    return negative ? -r : r;
}

long double AngleSum(long double x, int n) {
    long double sum = 0;
    for (int i = 1; i <= n; ++i) {
        const long double chord = i;
        const long double cosine = RoundToReal6((x * x * 2 - chord * chord) / (x * x * 2));
        long double angle = RoundToReal6(ArcTangent(Sqrt(1 - cosine * cosine) / cosine));
        // A negative cosine gives a negative arctangent, and pi moves it to the chord's real
        // angle: x = 2 and i = 3 give cosine -1/8, arctangent about -1.4455 and angle about
        // 1.6961.
        if (!(angle >= 0)) angle = RoundToReal6(angle + kPi);
        sum = RoundToReal6(sum + angle);
    }
    bareChords += n > 0 ? n : 0;
    return sum;
}

}  // namespace

long double BareSearch(int n) {
    long double lo = 0;
    long double hi = 10000;
    while (kWidth < hi - lo) {
        const long double mid = RoundToReal6((lo + hi) / 2);
        // Raising lo without a sum while the diameter is at most n leaves AngleSum only circles
        // wider than their longest chord, so no cosine falls below -1 and the root gets no
        // negative number.
        if (mid * 2 <= n) {
            lo = mid;
        } else if (kTarget > AngleSum(mid, n)) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return lo;
}

}  // namespace circle::bench
