// arctan by its Taylor series on fixed-point numbers of 384 bits, 376 of them below the
// point: t itself up to 1/2, arctan(1/2) + arctan((2t - 1) / (2 + t)) above; pi by
// Machin's formula. Each truncated product or quotient errs by less than a unit of the
// last place and the series' terms shrink by at least 4, so the sum lies within 2^11
// units of arctan t, and pi within 2^16. Ratios below 2^-80 have arctan t between
// t - t^3/3 and t, closer than the fixed point can tell apart in the first octant.
#include "runtime/testing/arc_tangent_reference/arc_tangent_reference.h"

#include <bit>

namespace circle::fuzz {
namespace {

using U128 = AngleOrdinal;

constexpr int kLimbs = 6;
constexpr int kPoint = 376;  // bits below the point
constexpr int kTinyRatioExponent = -80;
constexpr int kTinyQuotientBits = 192;
constexpr std::uint64_t kSeriesError = 1 << 11;
constexpr std::uint64_t kPiError = 1 << 16;
constexpr int kBias = 16383;

// Limbs least significant first.
struct Fixed {
    std::uint64_t limbs[kLimbs];
    std::uint64_t& operator[](int i) { return limbs[i]; }
    std::uint64_t operator[](int i) const { return limbs[i]; }
};

bool IsZero(const Fixed& a) {
    for (const std::uint64_t w : a.limbs)
        if (w != 0) return false;
    return true;
}

Fixed Add(const Fixed& a, const Fixed& b) {
    Fixed r{};
    U128 carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
        carry += static_cast<U128>(a[i]) + b[i];
        r[i] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
    return r;
}

Fixed Subtract(const Fixed& a, const Fixed& b) {  // a >= b
    Fixed r{};
    std::uint64_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const U128 take = static_cast<U128>(b[i]) + borrow;
        r[i] = a[i] - static_cast<std::uint64_t>(take);
        borrow = static_cast<U128>(a[i]) < take ? 1 : 0;
    }
    return r;
}

Fixed FromSmall(std::uint64_t v) {  // v units of the last place
    Fixed r{};
    r[0] = v;
    return r;
}

// a * b, truncated to the fixed point.
Fixed Multiply(const Fixed& a, const Fixed& b) {
    std::uint64_t p[2 * kLimbs + 1] = {};
    for (int i = 0; i < kLimbs; ++i) {
        U128 carry = 0;
        for (int j = 0; j < kLimbs; ++j) {
            carry += static_cast<U128>(a[i]) * b[j] + p[i + j];
            p[i + j] = static_cast<std::uint64_t>(carry);
            carry >>= 64;
        }
        p[i + kLimbs] = static_cast<std::uint64_t>(carry);
    }
    Fixed r{};
    const int words = kPoint / 64;
    const int bits = kPoint % 64;
    for (int i = 0; i < kLimbs; ++i) r[i] = (p[i + words] >> bits) | (bits == 0 ? 0 : p[i + words + 1] << (64 - bits));
    return r;
}

Fixed DivideSmall(const Fixed& a, std::uint64_t d) {
    Fixed r{};
    U128 rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
        rest = (rest << 64) | a[i];
        r[i] = static_cast<std::uint64_t>(rest / d);
        rest %= d;
    }
    return r;
}

void SetBit(Fixed& a, int bit) { a[bit / 64] |= std::uint64_t{1} << (bit % 64); }

// floor(n 2^shift / d) for n < 2^126, 0 < d < 2^126, the quotient below 2^384.
Fixed Quotient(U128 n, U128 d, int shift) {
    Fixed q{};
    const U128 whole = n / d;
    U128 rest = n % d;
    for (int bit = 0; bit < 128 && bit + shift < kLimbs * 64; ++bit)
        if ((whole >> bit) & 1) SetBit(q, bit + shift);
    for (int bit = shift - 1; bit >= 0; --bit) {
        rest <<= 1;
        if (rest >= d) {
            rest -= d;
            SetBit(q, bit);
        }
    }
    return q;
}

// arctan t for 0 <= t <= 1/2 (within kSeriesError units).
Fixed TaylorArcTangent(const Fixed& t) {
    const Fixed square = Multiply(t, t);
    Fixed sum = t;
    Fixed power = t;
    for (std::uint64_t k = 1;; ++k) {
        power = Multiply(power, square);
        if (IsZero(power)) break;
        const Fixed term = DivideSmall(power, 2 * k + 1);
        sum = (k & 1) != 0 ? Subtract(sum, term) : Add(sum, term);
    }
    return sum;
}

const Fixed& ArcTangentOfHalf() {
    static const Fixed value = TaylorArcTangent(Quotient(1, 2, kPoint));
    return value;
}

const Fixed& Pi() {
    static const Fixed value = [] {
        Fixed fifth = TaylorArcTangent(Quotient(1, 5, kPoint));
        Fixed rest = TaylorArcTangent(Quotient(1, 239, kPoint));
        Fixed sixteen{};
        for (int i = 0; i < 16; ++i) sixteen = Add(sixteen, fifth);
        for (int i = 0; i < 4; ++i) sixteen = Subtract(sixteen, rest);
        return sixteen;
    }();
    return value;
}

// A finite nonzero value as m 2^(e - 63), bit 63 of m set.
struct Normalized {
    std::uint64_t m;
    int e;
};

Normalized Normalize(Extended v) {
    const int field = v.signExponent & 0x7FFF;
    Normalized n{v.significand, (field == 0 ? 1 : field) - kBias};
    while ((n.m >> 63) == 0) {
        n.m <<= 1;
        --n.e;
    }
    return n;
}

// A multiword value w 2^scale with its error bound, in units of 2^scale.
struct Approximation {
    Fixed w;
    int scale;
    Fixed below;  // the exact value lies in [w - below, w + above]
    Fixed above;
};

int BitLength(const Fixed& a) {
    for (int i = kLimbs - 1; i >= 0; --i)
        if (a[i] != 0) return 64 * i + 64 - std::countl_zero(a[i]);
    return 0;
}

bool AnyBitBelow(const Fixed& a, int bit) {
    for (int i = 0; i < bit && i < kLimbs * 64; ++i)
        if ((a[i / 64] >> (i % 64)) & 1) return true;
    return false;
}

std::uint64_t BitsFrom(const Fixed& a, int low) {  // 64 bits from bit low (maybe < 0)
    std::uint64_t v = 0;
    for (int i = 63; i >= 0; --i) {
        const int bit = low + i;
        v = (v << 1) | (bit >= 0 && bit < kLimbs * 64 ? (a[bit / 64] >> (bit % 64)) & 1 : 0);
    }
    return v;
}

// The position of the largest extended value at most w 2^scale, or of the smallest at
// least that (w > 0).
U128 GridPosition(const Fixed& w, int scale, bool up) {
    const int length = BitLength(w);
    const int field = length - 1 + scale + kBias;
    const int unitExponent = (field >= 1 ? length - 1 + scale : 1 - kBias) - 63;
    const int low = unitExponent - scale;
    U128 significand = BitsFrom(w, low);
    if (up && low > 0 && AnyBitBelow(w, low)) significand += 1;
    if (field < 1) return significand;
    return static_cast<U128>(field) * (U128{1} << 63) + significand - (U128{1} << 63);
}

AngleBounds Bounds(bool negative, const Approximation& a) {
    return {negative, GridPosition(Subtract(a.w, a.below), a.scale, false),
            GridPosition(Add(a.w, a.above), a.scale, true)};
}

// The bit of w (w 2^scale > 0) that is one unit in the last place of the extended value
// nearest it.
int UnitBit(const Fixed& w, int scale) {
    const int length = BitLength(w);
    const int field = length - 1 + scale + kBias;
    return (field >= 1 ? length - 1 + scale : 1 - kBias) - 63 - scale;
}

// The position of the extended value nearest w 2^scale (w > 0; a tie goes up).
U128 NearestPosition(const Fixed& w, int scale) {
    const int unit = UnitBit(w, scale);
    if (unit <= 0) return GridPosition(w, scale, false);
    Fixed half{};
    SetBit(half, unit - 1);
    return GridPosition(Add(w, half), scale, false);
}

// arctan of the ratio y / x <= 1 of two magnitudes on the fixed point, or, below
// 2^-80, the ratio itself, with its error bound.
Approximation FirstOctant(Normalized y, Normalized x) {
    const int d = y.e - x.e;  // y / x = (y.m / x.m) 2^d
    if (d <= kTinyRatioExponent) {
        const Fixed t = Quotient(y.m, x.m, kTinyQuotientBits);
        // arctan t lies in (t - t^3 / 3, t), t^2 / 3 below 2^-160.
        Fixed below = t;
        for (int i = 0; i < 158; ++i) below = DivideSmall(below, 2);
        return {t, d - kTinyQuotientBits, Add(below, FromSmall(1)), FromSmall(1)};
    }
    const bool upperHalf = d == 0 || (d == -1 && y.m >= x.m);
    if (!upperHalf)
        return {TaylorArcTangent(Quotient(y.m, x.m, kPoint + d)), -kPoint, FromSmall(kSeriesError + 1),
                FromSmall(kSeriesError + 1)};
    // t = Y / X; arctan t = arctan(1/2) + arctan((2Y - X) / (2X + Y)).
    const U128 bigY = static_cast<U128>(y.m) << (d + 1);
    const U128 bigX = static_cast<U128>(x.m) << 1;
    const Fixed s = Quotient(2 * bigY - bigX, 2 * bigX + bigY, kPoint);
    return {Add(ArcTangentOfHalf(), TaylorArcTangent(s)), -kPoint, FromSmall(2 * kSeriesError + 1),
            FromSmall(2 * kSeriesError + 1)};
}

// The same on the fixed point, for an angle that goes on to be placed in another octant.
Approximation FirstOctantFixed(Normalized y, Normalized x) {
    Approximation a = FirstOctant(y, x);
    if (a.scale == -kPoint) return a;
    // The ratio, below 2^-80, moved to the fixed point: its bits below the point go, and
    // arctan t lies within t^3 / 3 < 2^-240 of it.
    const int shift = a.scale + kPoint;
    Fixed w{};
    for (int bit = 0; bit < kLimbs * 64; ++bit)
        if (((a.w[bit / 64] >> (bit % 64)) & 1) != 0 && bit + shift >= 0 && bit + shift < kLimbs * 64)
            SetBit(w, bit + shift);
    Fixed bound{};
    SetBit(bound, kPoint - 240);
    return {w, -kPoint, Add(bound, FromSmall(1)), FromSmall(1)};
}

}  // namespace

U128 MagnitudeOrdinal(Extended v) {
    const int field = v.signExponent & 0x7FFF;
    if (field == 0) return v.significand;
    return static_cast<U128>(field) * (U128{1} << 63) + (v.significand & ~(std::uint64_t{1} << 63));
}

namespace {

struct Angle {
    bool negative;
    Approximation magnitude;
};

Angle Approximate(Extended y, Extended x) {
    const bool negative = (y.signExponent & 0x8000) != 0;
    const bool left = (x.signExponent & 0x8000) != 0;
    const Normalized ny = Normalize(y);
    const Normalized nx = Normalize(x);
    const bool steep = ny.e != nx.e ? ny.e > nx.e : ny.m > nx.m;
    if (!steep && !left) return {negative, FirstOctant(ny, nx)};
    const Approximation base = steep ? FirstOctantFixed(nx, ny) : FirstOctantFixed(ny, nx);
    const Fixed halfPi = DivideSmall(Pi(), 2);
    Fixed angle;
    if (!steep)
        angle = Subtract(Pi(), base.w);  // pi - arctan(|y| / |x|)
    else
        angle = left ? Add(halfPi, base.w) : Subtract(halfPi, base.w);
    const Fixed below = Add(base.below, Add(base.above, FromSmall(kPiError)));
    return {negative, {angle, -kPoint, below, below}};
}

}  // namespace

AngleBounds AngleOf(Extended y, Extended x) {
    const Angle angle = Approximate(y, x);
    return Bounds(angle.negative, angle.magnitude);
}

std::optional<U128> NearestAngle(Extended y, Extended x, int marginBits) {
    const Approximation a = Approximate(y, x).magnitude;
    Fixed margin{};
    if (const int bit = UnitBit(a.w, a.scale) - 1 - marginBits; bit >= 0) SetBit(margin, bit);
    const U128 low = NearestPosition(Subtract(a.w, Add(a.below, margin)), a.scale);
    const U128 high = NearestPosition(Add(a.w, Add(a.above, margin)), a.scale);
    if (low != high) return std::nullopt;
    return low;
}

Extended FromMagnitudeOrdinal(U128 ordinal, bool negative) {
    const auto field = static_cast<std::uint16_t>(ordinal >> 63);
    const auto below = static_cast<std::uint64_t>(ordinal & ((U128{1} << 63) - 1));
    const std::uint64_t significand = field == 0 ? below : below | (std::uint64_t{1} << 63);
    return {significand, static_cast<std::uint16_t>(field | (negative ? 0x8000 : 0))};
}

}  // namespace circle::fuzz
