// The arctangent table, evaluated here alone: the compile-time sums take seconds, which
// every unit that includes the header would otherwise spend again.
#include "runtime/arithmetic/soft/arc_tangent_table.h"

namespace circle::soft {
namespace {

// An unsigned fraction of 192 bits (scaled by 2^192), enough for the table's sums.
struct Fraction192 {
    std::array<std::uint64_t, 3> words{};  // most significant first

    static constexpr Fraction192 Quotient(std::uint64_t numerator, std::uint64_t denominator) {
        Fraction192 f;
        Wide remainder = numerator % denominator;
        for (auto& word : f.words) {
            const Wide part = remainder << 64;
            word = static_cast<std::uint64_t>(part / denominator);
            remainder = part % denominator;
        }
        return f;
    }
    constexpr Fraction192 Times(std::uint64_t factor) const {
        Fraction192 f;
        Wide carry = 0;
        for (int i = 2; i >= 0; --i) {
            const Wide part = Wide{words[static_cast<std::size_t>(i)]} * factor + carry;
            f.words[static_cast<std::size_t>(i)] = Low(part);
            carry = part >> 64;
        }
        return f;
    }
    constexpr Fraction192 Over(std::uint64_t divisor) const {
        Fraction192 f;
        Wide remainder = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const Wide part = (remainder << 64) | words[i];
            f.words[i] = static_cast<std::uint64_t>(part / divisor);
            remainder = part % divisor;
        }
        return f;
    }
    constexpr Fraction192 Plus(const Fraction192& other) const {
        Fraction192 f;
        Wide carry = 0;
        for (int i = 2; i >= 0; --i) {
            const auto at = static_cast<std::size_t>(i);
            const Wide part = Wide{words[at]} + other.words[at] + carry;
            f.words[at] = Low(part);
            carry = part >> 64;
        }
        return f;
    }
    constexpr bool IsZero() const { return words[0] == 0 && words[1] == 0 && words[2] == 0; }
    // The value scaled by 2^scale and rounded, for a scale that keeps it below 2^128.
    constexpr Wide Scaled(int scale) const {
        const int drop = 192 - scale;  // low bits dropped
        const Wide top = Join(words[0], words[1]);
        if (drop >= 64) {
            const int fromTop = drop - 64;
            const bool roundBit = fromTop == 0 ? (words[2] >> 63) != 0 : ((top >> (fromTop - 1)) & 1) != 0;
            return (top >> fromTop) + (roundBit ? 1 : 0);
        }
        const bool roundBit = ((words[2] >> (drop - 1)) & 1) != 0;
        return ((top << (64 - drop)) | (words[2] >> drop)) + (roundBit ? 1 : 0);
    }
};

// Euler's series: arctan(p/q) = sum over n >= 0 of (2^2n (n!)^2 / (2n+1)!) p q / (p^2 + q^2)
// (p^2 / (p^2 + q^2))^n, here for p/q at most 1/512, so that a dozen terms reach 2^-192.
constexpr Fraction192 EulerArcTangent(std::uint64_t p, std::uint64_t q) {
    const std::uint64_t denominator = p * p + q * q;
    Fraction192 term = Fraction192::Quotient(p * q, denominator);
    Fraction192 sum = term;
    for (std::uint64_t n = 1; !term.IsZero(); ++n) {
        term = term.Over((2 * n + 1) * denominator).Times(2 * n * p * p);
        sum = sum.Plus(term);
    }
    return sum;
}

// arctan(k/512) = arctan((k-1)/512) + arctan(512 / (512^2 + k (k-1))), the difference
// of neighbouring table points as one small arctangent. The sum runs in pieces of
// kAngleRun points, each a constant evaluation of its own (within a compiler's budget
// for one).
constexpr std::uint64_t kAngleRun = 128;
using AngleRun = std::array<Fraction192, kAngleRun>;

// arctan(k/512) for k = first .. first + kAngleRun - 1, from arctan((first - 1)/512).
constexpr AngleRun ArcTangentRun(const Fraction192& before, std::uint64_t first) {
    AngleRun angles{};
    Fraction192 angle = before;
    for (std::uint64_t i = 0; i < kAngleRun; ++i) {
        const std::uint64_t k = first + i;
        angle = angle.Plus(EulerArcTangent(kTableSteps, std::uint64_t{kTableSteps} * kTableSteps + k * (k - 1)));
        angles[static_cast<std::size_t>(i)] = angle;
    }
    return angles;
}

constexpr AngleRun kAngles1 = ArcTangentRun(Fraction192{}, 1);
constexpr AngleRun kAngles2 = ArcTangentRun(kAngles1.back(), 1 + kAngleRun);
constexpr AngleRun kAngles3 = ArcTangentRun(kAngles2.back(), 1 + 2 * kAngleRun);
constexpr AngleRun kAngles4 = ArcTangentRun(kAngles3.back(), 1 + 3 * kAngleRun);
constexpr const AngleRun* kAngleRuns[] = {&kAngles1, &kAngles2, &kAngles3, &kAngles4};
static_assert(std::size(kAngleRuns) * kAngleRun == kTableSteps, "the runs cover the table");

// arctan(k/512) for k >= 1.
constexpr const Fraction192& TableAngle(std::uint64_t k) {
    return (*kAngleRuns[(k - 1) / kAngleRun])[(k - 1) % kAngleRun];
}

// |value| * 2^shift / (n * divisor^n), rounded to nearest, with the sign of value, for
// a numerator |value| 2^(shift + 1) below 2^192, a shift of 63 or more and a quotient
// below 2^63: the numerator held as high * 2^64 + low and divided step by step (the
// floor of a floor's quotient is the floor of the whole quotient), one bit longer for
// the rounding.
constexpr std::int64_t QuotientOfPowers(SignedWide value, int shift, std::uint64_t divisor, int n) {
    const bool negative = value < 0;
    Wide high = static_cast<Wide>(negative ? -value : value) << (shift + 1 - 64);
    std::uint64_t low = 0;
    for (int i = 0; i <= n; ++i) {
        const std::uint64_t by = i < n ? divisor : static_cast<std::uint64_t>(n);
        const Wide rest = high % by;
        high /= by;
        low = static_cast<std::uint64_t>(((rest << 64) | low) / by);
    }
    const auto rounded = static_cast<std::int64_t>((low + 1) >> 1);
    return negative ? -rounded : rounded;
}

// a_n = (-1)^(n+1) Im((c + i)^n) / (n (1 + c^2)^n), the n-th derivative of arctan at c
// over n!, each at its scale 2^(q - 9 (n - 2)): with D = 512^2 + k^2 and the exact
// powers of k + 512i, Im((k + 512i)^n) * 2^(q + 18) / (n D^n) with its sign.
constexpr std::array<std::int64_t, kSeriesTerms - 1> TableCoefficients(std::int64_t k, int binade) {
    std::array<std::int64_t, kSeriesTerms - 1> a{};
    const int q = GScale(binade);
    const auto unitSquared = static_cast<std::uint64_t>(kTableSteps) * kTableSteps;
    const std::uint64_t sumOfSquares = unitSquared + static_cast<std::uint64_t>(k * k);
    SignedWide re = k;
    SignedWide im = kTableSteps;
    for (int n = 2; n <= kSeriesTerms; ++n) {
        const SignedWide nextRe = re * k - im * kTableSteps;
        im = re * kTableSteps + im * k;
        re = nextRe;
        const SignedWide signedIm = n % 2 == 0 ? -im : im;
        a[static_cast<std::size_t>(n - 2)] = QuotientOfPowers(signedIm, q + 2 * kStepScale, sumOfSquares, n);
    }
    return a;
}

// The entry of point k in a binade, with its coefficients a_2 .. a_7.
constexpr ArcTangentEntry MakeEntry(std::uint64_t k, int binade, const std::array<std::int64_t, kSeriesTerms - 1>& a) {
    ArcTangentEntry entry{};
    const std::uint64_t unitSquared = std::uint64_t{kTableSteps} * kTableSteps;
    const Wide weight = Fraction192::Quotient(unitSquared, unitSquared + k * k).Scaled(96 - binade);
    entry.weight = static_cast<std::int64_t>(weight >> 32);
    entry.weightLow = static_cast<std::uint32_t>(weight);
    // In units of 2^32 the offset is weightLow / 2, rounded.
    const Wide angle =
        TableAngle(k).Scaled(SumScale(binade) - kAngleLowDropped) - (std::uint64_t{entry.weightLow} + 1) / 2;
    entry.angleHigh = static_cast<std::uint64_t>(angle >> (64 - kAngleLowDropped));
    entry.angleLow = static_cast<std::uint32_t>(angle);
    entry.a2 = a[0];
    entry.a3 = a[1];
    entry.a4 = a[2];
    entry.a5 = a[3];
    entry.a6 = static_cast<std::int32_t>(a[4]);
    entry.a7 = static_cast<std::int32_t>(a[5]);
    return entry;
}

// The entries of a range of binades, a constant evaluation of its own like the angles',
// with a check that a_6 and a_7 fit their 32 bits (near c = 0, where their scale is
// largest, a_6 is near -c and a_7 near 1/7).
struct EntryRun {
    std::array<ArcTangentEntry, kTableEntries> entries{};  // at their indices, first .. last
    std::size_t first = 0;
    std::size_t last = 0;
    bool shortCoefficientsFit = true;
};

constexpr EntryRun MakeEntryRun(int firstBinade, int lastBinade) {
    EntryRun run;
    run.first = EntryIndex(std::uint64_t{1} << (firstBinade - 1), firstBinade);
    run.last = EntryIndex(std::uint64_t{1} << lastBinade, lastBinade);
    for (int binade = firstBinade; binade <= lastBinade; ++binade) {
        for (std::uint64_t k = std::uint64_t{1} << (binade - 1); k <= std::uint64_t{1} << binade; ++k) {
            const std::array<std::int64_t, kSeriesTerms - 1> a =
                TableCoefficients(static_cast<std::int64_t>(k), binade);
            const ArcTangentEntry entry = MakeEntry(k, binade, a);
            run.entries[EntryIndex(k, binade)] = entry;
            run.shortCoefficientsFit = run.shortCoefficientsFit && entry.a6 == a[4] && entry.a7 == a[5];
        }
    }
    return run;
}

// Binades 1 to 7 have 135 entries, binades 8 and 9 129 and 257.
constexpr EntryRun kEntries1 = MakeEntryRun(1, 7);
constexpr EntryRun kEntries2 = MakeEntryRun(8, 8);
constexpr EntryRun kEntries3 = MakeEntryRun(9, 9);
constexpr const EntryRun* kEntryRuns[] = {&kEntries1, &kEntries2, &kEntries3};
static_assert(kEntries1.first == 1 && kEntries2.first == kEntries1.last + 1 && kEntries3.first == kEntries2.last + 1 &&
                  kEntries3.last == kTableEntries - 1,
              "the runs cover the table");

constexpr bool ShortCoefficientsFit() {
    for (const EntryRun* run : kEntryRuns)
        if (!run->shortCoefficientsFit) return false;
    return true;
}
static_assert(ShortCoefficientsFit(), "a_6 and a_7 must fit 32 bits");

constexpr std::array<ArcTangentEntry, kTableEntries> MakeArcTangentTable() {
    std::array<ArcTangentEntry, kTableEntries> table{};
    for (const EntryRun* run : kEntryRuns)
        for (std::size_t i = run->first; i <= run->last; ++i) table[i] = run->entries[i];
    return table;
}

}  // namespace

constinit const std::array<ArcTangentEntry, kTableEntries> kArcTangentTable = MakeArcTangentTable();

namespace {

// The sum for arctan t takes the short product of weightLow with d + 2^63 (as an unsigned
// word) for that of d, which adds 2^31 weightLow: arctan c less this offset starts the
// sum. 96 bits of 128.
constexpr Wide ShortProductOffset(const ArcTangentEntry& entry) { return Wide{entry.weightLow} << 31; }
constexpr Wide EntryAngle(const ArcTangentEntry& entry) {
    return Join(entry.angleHigh, std::uint64_t{entry.angleLow} << kAngleLowDropped);
}

// The angle is rounded to 2^32 units, and the offset to them: within one unit.
constexpr Wide kAngleUnit = Wide{1} << kAngleLowDropped;
constexpr ArcTangentEntry kLastEntry = MakeArcTangentTable()[kTableEntries - 1];
static_assert(EntryAngle(kLastEntry) + ShortProductOffset(kLastEntry) - kQuarterPiFixed + kAngleUnit < 2 * kAngleUnit,
              "arctan 1 must be pi/4");

}  // namespace
}  // namespace circle::soft
