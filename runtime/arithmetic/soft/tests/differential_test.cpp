// The software unit against the processor's x87 unit: every result bit and every
// exception flag, on random bit patterns and on the edges of the format.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/arithmetic/arithmetic_setup.h"
#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/soft/tests/hard_cases.h"
#include "runtime/arithmetic/x87_unit.h"

#if CIRCLE_HAVE_X87

namespace circle {
namespace {

using S = SoftUnit;
using X = X87Unit;

constexpr std::uint64_t kSeed = 1987;
constexpr char kOperandCountVariable[] = "CIRCLE_DIFFERENTIAL_OPERANDS";
constexpr long kDefaultOperandCount = 90000;  // per operation; eleven operations
constexpr int kShownMismatches = 5;
constexpr int kBias = kExtendedExponentBias;

long OperandCount() {
    const char* text = std::getenv(kOperandCountVariable);
    return text != nullptr ? std::atol(text) : kDefaultOperandCount;
}

Extended E(std::uint16_t signExponent, std::uint64_t significand) { return {significand, signExponent}; }

// Zeros, denormals and pseudo-denormals, the ends of the normal range, infinities,
// NaNs of both kinds, unsupported encodings, values near 1 and near the Real6 range.
const std::vector<Extended>& Edges() {
    static const std::vector<Extended> edges = [] {
        std::vector<Extended> v = {
            E(0, 0),
            E(0, 1),
            E(0, 0x7FFFFFFFFFFFFFFFULL),
            E(0, 0x8000000000000000ULL),  // pseudo-denormal
            E(0, 0x4000000000000000ULL),
            E(1, 0x8000000000000000ULL),  // smallest normal
            E(1, 0x8000000000000001ULL),
            E(0x7FFE, 0xFFFFFFFFFFFFFFFFULL),  // largest normal
            E(0x7FFE, 0x8000000000000000ULL),
            E(0x7FFF, 0x8000000000000000ULL),  // infinity
            E(0x7FFF, 0xC000000000000000ULL),  // quiet NaN (indefinite when negative)
            E(0x7FFF, 0xC000000000000001ULL),
            E(0x7FFF, 0x8000000000000001ULL),  // signaling NaN
            E(0x7FFF, 0xBFFFFFFFFFFFFFFFULL),
            E(0x7FFF, 0x4000000000000000ULL),  // pseudo-NaN
            E(0x7FFF, 0),                      // pseudo-infinity
            E(0x3FFF, 0x4000000000000000ULL),  // unnormal
            E(0x3FFF, 0x8000000000000000ULL),  // 1
            E(0x3FFF, 0x8000000000000001ULL),
            E(0x3FFE, 0xFFFFFFFFFFFFFFFFULL),
            E(0x3FFF - 64, 0x8000000000000000ULL),  // 2^-64: half a unit of 1
            E(0x3FFF - 63, 0xC000000000000000ULL),  // 3 * 2^-64
            E(0x3FFF - 65, 0xFFFFFFFFFFFFFFFFULL),
            E(0x4000, 0xC90FDAA22168C235ULL),        // pi
            E(0x3FFF + 127, 0x8000000000000000ULL),  // 2^127, beyond Real6
            E(0x3FFF + 126, 0xFFFFFFFFFF000000ULL),  // the largest Real6
            E(0x3FFF - 128, 0x8000000000000000ULL),  // the smallest Real6
            E(0x3FFF - 129, 0xFFFFFFFFFFFFFFFFULL),
            E(0x3FFF + 62, 0xFFFFFFFFFFFFFFFFULL),  // near 2^63
            E(0x3FFF + 63, 0x8000000000000000ULL),
            E(0x3FFE, 0x8000000000000000ULL),  // 1/2: a tie for rounding to integer
            E(0x4000, 0xA000000000000000ULL),  // 2.5
        };
        const std::size_t count = v.size();
        for (std::size_t i = 0; i < count; ++i) v.push_back(WithSign(v[i], true));
        return v;
    }();
    return edges;
}

// Operands of several kinds: free bit patterns, edges, values near each other (exponents
// close, short significands, so that ties and exact results come up), and Real6 values.
class Operands {
  public:
    explicit Operands(std::uint64_t seed) : random_(seed) {}

    Extended Next(const Extended& other) {
        switch (random_() % 6) {
            case 0:
                return {random_(), static_cast<std::uint16_t>(random_())};
            case 1:
                return Edges()[static_cast<std::size_t>(random_() % Edges().size())];
            case 2: {
                const int exponent = ExponentField(other) + static_cast<int>(random_() % 140) - 70;
                std::uint64_t significand = random_() | kExtendedIntegerBit;
                significand &= ~std::uint64_t{0} << (random_() % 64);
                return {significand, static_cast<std::uint16_t>((exponent & 0x7FFF) | (random_() & 0x8000))};
            }
            case 3:
                return {(random_() | kExtendedIntegerBit) & 0xFFFFFFFFFF000000ULL,
                        static_cast<std::uint16_t>((kBias - 40 + random_() % 80) | (random_() & 0x8000))};
            default:
                return {random_() | kExtendedIntegerBit,
                        static_cast<std::uint16_t>((kBias - 70 + random_() % 140) | (random_() & 0x8000))};
        }
    }
    std::uint64_t Bits() { return random_(); }

  private:
    std::mt19937_64 random_;
};

std::string Show(Extended v) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", v.signExponent, static_cast<unsigned long long>(v.significand));
    return text;
}

using SignedWideKey = soft::SignedWide;

bool IsFiniteValue(Extended v) { return ExponentField(v) != 0x7FFF; }

struct Outcome {
    Extended value;
    std::int64_t integer;
    std::uint8_t flags;
};

// Position of a finite value on the line of extended values of its sign.
SignedWideKey Ordinal(Extended v) {
    return (static_cast<SignedWideKey>(ExponentField(v)) << 63) + (v.significand & ~kExtendedIntegerBit);
}

// Neighbours of the same sign; a result one unit either side of the smallest normal
// may also differ in the underflow flag.
bool WithinOneUnit(const Outcome& s, const Outcome& x) {
    if (SignBit(s.value) != SignBit(x.value) || !IsFiniteValue(s.value) || !IsFiniteValue(x.value)) return false;
    const SignedWideKey distance = Ordinal(s.value) - Ordinal(x.value);
    if (distance < -1 || distance > 1) return false;
    const bool nearSmallestNormal = ExponentField(s.value) <= 1 && ExponentField(x.value) <= 1;
    const std::uint8_t ignored = nearSmallestNormal ? kFlagUnderflow : 0;
    return (s.flags | ignored) == (x.flags | ignored);
}

struct Check {
    long compared = 0;
    long mismatches = 0;
    long lastBitDifferences = 0;

    void Report(const char* name) const {
        std::printf("%s: %ld operand pairs (seed %llu), %ld mismatches", name, compared,
                    static_cast<unsigned long long>(kSeed), mismatches);
        if (lastBitDifferences != 0) std::printf(", %ld within one unit of the x87's", lastBitDifferences);
        std::printf("\n");
    }
};

using Operation = std::function<Outcome(Extended, Extended)>;

// One pair on both units; one unit apart in the last place is allowed only where
// `oneUnit` says so.
void ComparePair(const char* name, const Operation& soft, const Operation& x87, bool oneUnit, Extended a, Extended b,
                 Check& check) {
    S::ClearFlags();
    const Outcome s = soft(a, b);
    X::ClearFlags();
    const Outcome x = x87(a, b);
    ++check.compared;
    bool same = s.value == x.value && s.integer == x.integer && s.flags == x.flags;
    if (!same && oneUnit && WithinOneUnit(s, x)) {
        ++check.lastBitDifferences;
        same = true;
    }
    if (same) return;
    if (++check.mismatches <= kShownMismatches)
        ADD_FAILURE() << name << "(" << Show(a) << ", " << Show(b) << "): soft " << Show(s.value) << " " << s.integer
                      << " flags " << int{s.flags} << ", x87 " << Show(x.value) << " " << x.integer << " flags "
                      << int{x.flags};
}

// Runs the operation on both units for OperandCount() pairs.
void Compare(const char* name, const Operation& soft, const Operation& x87, bool oneUnit = false,
             const std::function<void(Extended&, Extended&)>& shape = nullptr) {
    X::LoadControlWord();
    Operands operands(kSeed);
    Check check;
    const long count = OperandCount();
    for (long i = 0; i < count; ++i) {
        Extended a = operands.Next(Extended{});
        Extended b = operands.Next(a);
        if (i % 2 == 1) std::swap(a, b);
        if (shape) shape(a, b);
        ComparePair(name, soft, x87, oneUnit, a, b, check);
    }
    check.Report(name);
    EXPECT_EQ(check.mismatches, 0) << name;
}

// Runs the operation on both units for the given pairs.
void CompareCases(const char* name, const Operation& soft, const Operation& x87,
                  const std::vector<std::pair<Extended, Extended>>& cases) {
    X::LoadControlWord();
    Check check;
    for (const auto& [a, b] : cases) ComparePair(name, soft, x87, false, a, b, check);
    check.Report(name);
    EXPECT_EQ(check.mismatches, 0) << name;
}

// The soft unit's result, whose working form must also tell its class and sign as its
// bits do: a result labelled normal that is not would send the next operation down the
// normal path.
Outcome SoftOutcome(Extended a, Extended b, S::Value r) {
    const Extended bits = S::ToBits(r);
    EXPECT_EQ(S::ClassOf(r).normal, IsNormal(bits)) << Show(a) << ", " << Show(b) << " gives " << Show(bits);
    EXPECT_EQ(S::ClassOf(r).negative, SignBit(bits)) << Show(a) << ", " << Show(b) << " gives " << Show(bits);
    return Outcome{bits, 0, S::Flags(r)};
}
template <class Op>
Operation SoftValue(Op op) {
    return [op](Extended a, Extended b) { return SoftOutcome(a, b, op(a, b)); };
}
template <class Op>
Operation X87Value(Op op) {
    return [op](Extended a, Extended b) {
        const long double r = op(X::FromBits(a), X::FromBits(b));
        return Outcome{X::ToBits(r), 0, X::Flags(r)};
    };
}

// Significand pairs (larger exponent first) where sums and differences are hardest:
// equal magnitudes, a smaller second significand and a larger one, all ones that carry
// into the next binade, last bits that make exact halves, deep cancellations, and an
// unnormal (no integer bit) second operand.
constexpr std::pair<std::uint64_t, std::uint64_t> kHardSumSignificands[] = {
    {0x8000000000000000ULL, 0x8000000000000000ULL}, {0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL},
    {0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL}, {0xFFFFFFFFFFFFFFFFULL, 0x8000000000000000ULL},
    {0x8000000000000001ULL, 0x8000000000000000ULL}, {0x8000000000000000ULL, 0x8000000000000001ULL},
    {0x8000000000000001ULL, 0x8000000000000001ULL}, {0x8000000000000002ULL, 0x8000000000000001ULL},
    {0xFFFFFFFFFFFFFFFEULL, 0xFFFFFFFFFFFFFFFFULL}, {0xC000000000000000ULL, 0xC000000000000001ULL},
    {0xAAAAAAAAAAAAAAABULL, 0xD555555555555555ULL}, {0x8000000000000000ULL, 0xFFFFFFFFFF000000ULL},
    {0xFFFFFFFFFF000000ULL, 0x8000000000000000ULL}, {0x9000000000000000ULL, 0x8000000000000003ULL},
    {0x8000000000000000ULL, 0x4000000000000000ULL},
};

// The exponent differences around the fast path's limit of 63, and small ones.
constexpr int kHardSumDistances[] = {0, 1, 2, 3, 31, 62, 63, 64, 65, 66, 127, 128};

// Exponent fields of the larger operand: the middle of the range, the ends of the fast
// path's range, the smallest normals (differences that end below the normal range) and
// the largest (sums that overflow, also only once rounded), each with its neighbours.
constexpr int kHardSumExponents[] = {kBias, kBias + 1, 0x203E, 0x203F, 0x2040, 0x5FFE, 0x5FFF, 0x6000, 1,      2,
                                     3,     62,        63,     64,     65,     126,    127,    0x7FFC, 0x7FFD, 0x7FFE};

// Every significand pair at every distance and exponent, with all four sign choices;
// the smaller operand a denormal where its field would fall below 1.
std::vector<std::pair<Extended, Extended>> HardSumOperands() {
    std::vector<std::pair<Extended, Extended>> cases;
    for (const auto& [large, small] : kHardSumSignificands) {
        for (const int distance : kHardSumDistances) {
            for (const int field : kHardSumExponents) {
                const int smallField = field - distance;
                const Extended a = E(static_cast<std::uint16_t>(field), large);
                const Extended b = smallField >= 1 ? E(static_cast<std::uint16_t>(smallField), small)
                                                   : E(0, smallField > -63 ? small >> (1 - smallField) : 1);
                for (const int signs : {0, 1, 2, 3}) {
                    const Extended signedA = WithSign(a, (signs & 1) != 0);
                    const Extended signedB = WithSign(b, (signs & 2) != 0);
                    cases.push_back({signedA, signedB});
                    cases.push_back({signedB, signedA});
                }
            }
        }
    }
    return cases;
}

// 1 - a * a: operands of every kind, then magnitudes from 2^-34 up to 1, across the
// ends of the range where the product and the difference are formed without packing.
Operation SoftOneMinusSquare() {
    return SoftValue([](Extended a, Extended) { return S::OneMinusSquare(a); });
}
Operation X87OneMinusSquare() {
    return X87Value([](long double a, long double) { return X::OneMinusSquare(a); });
}

void BelowOne(Extended& a, Extended& b) {
    const auto field = static_cast<std::uint16_t>(kBias - 1 - static_cast<int>(b.significand % 34));
    a = E(static_cast<std::uint16_t>(field | (a.signExponent & kExtendedSignBit)), a.significand | kExtendedIntegerBit);
}

// The hard squares at the binades of the direct path's ends and past them, both signs.
std::vector<std::pair<Extended, Extended>> HardSquareOperands() {
    std::vector<std::pair<Extended, Extended>> cases;
    for (const std::uint64_t m : testing::HardSquares())
        for (const int field : {kBias - 1, kBias - 2, kBias - 16, kBias - 31, kBias - 32, kBias, kBias + 1})
            for (const std::uint16_t sign : {std::uint16_t{0}, kExtendedSignBit})
                cases.push_back({E(static_cast<std::uint16_t>(field | sign), m), Extended{}});
    return cases;
}

// a - k, with k a 32-bit integer carried in the low word of the other operand's
// significand.
std::int32_t IntegerOf(Extended carrier) { return static_cast<std::int32_t>(carrier.significand); }

Operation SoftSubtractInteger() {
    return
        [](Extended a, Extended carrier) { return SoftOutcome(a, carrier, S::SubtractInteger(a, IntegerOf(carrier))); };
}
Operation X87SubtractInteger() {
    return [](Extended a, Extended carrier) {
        const long double r = X::SubtractInteger(X::FromBits(a), IntegerOf(carrier));
        return Outcome{X::ToBits(r), 0, X::Flags(r)};
    };
}

// Operands of every kind with integers of every size; then magnitudes from 2^-40 to
// 2^70, across the ends of the direct path's range; then integers next to a, a's low
// bits cleared at times so that the difference is exact or zero.
void IntegersOfEverySize(Extended&, Extended& b) {
    b.significand = static_cast<std::uint32_t>(IntegerOf(b) >> (b.signExponent % 32));
}
void NearTheScales(Extended& a, Extended& b) {
    const auto field = static_cast<std::uint16_t>(kBias - 40 + static_cast<int>(b.significand % 111));
    a = E(static_cast<std::uint16_t>(field | (a.signExponent & kExtendedSignBit)), a.significand | kExtendedIntegerBit);
}
void Cancelling(Extended& a, Extended& b) {
    const auto field = static_cast<std::uint16_t>(kBias + static_cast<int>(b.significand % 31));
    std::uint64_t significand = a.significand | kExtendedIntegerBit;
    if ((b.signExponent & 1) != 0) significand &= ~std::uint64_t{0} << (b.significand % 64);
    a = E(static_cast<std::uint16_t>(field | (a.signExponent & kExtendedSignBit)), significand);
    b.significand = static_cast<std::uint32_t>(testing::IntegerNear(a, static_cast<int>(b.signExponent % 5) - 2));
}

// The ends of the range and of the integers, and integers equal to a.
std::vector<std::pair<Extended, Extended>> HardIntegerOperands() {
    std::vector<std::pair<Extended, Extended>> cases;
    const std::int32_t integers[] = {0, 1, -1, 2, 0x7FFFFFFF, -0x7FFFFFFF - 1, 0x40000000, -0x40000000};
    const std::uint64_t significands[] = {kExtendedIntegerBit, kExtendedIntegerBit + 1, ~std::uint64_t{0},
                                          0xC90FDAA22168C235ULL, 0xFFFFFFFF00000000ULL};
    for (const int field :
         {kBias - 33, kBias - 32, kBias - 1, kBias, kBias + 30, kBias + 31, kBias + 62, kBias + 63, kBias + 64})
        for (const std::uint64_t significand : significands)
            for (const std::uint16_t sign : {std::uint16_t{0}, kExtendedSignBit}) {
                const Extended a = E(static_cast<std::uint16_t>(field | sign), significand);
                for (const std::int32_t k : integers) cases.push_back({a, E(0, static_cast<std::uint32_t>(k))});
                if (field >= kBias && field <= kBias + 30)
                    for (const int offset : {-1, 0, 1})
                        cases.push_back({a, E(0, static_cast<std::uint32_t>(testing::IntegerNear(a, offset)))});
            }
    return cases;
}

// Exponent fields that put a quotient of significands, or its half when the dividend's
// significand is the smaller, in the middle of the range, at the smallest normal and
// below it (gradual underflow, and rounding up into the normals), and at the largest
// exponent and past it.
constexpr int kQuotientExponents[] = {kBias, 1, 0, -1, -62, -63, -64, 0x7FFE, 0x7FFF};

std::vector<std::pair<Extended, Extended>> HardDivisionOperands() {
    std::vector<std::pair<Extended, Extended>> cases;
    int signs = 0;
    for (const auto& [a, d] : testing::HardDivisions()) {
        for (const auto& [dividend, divisor] : {std::pair{a, d}, std::pair{d, a}}) {
            for (const int exponent : kQuotientExponents) {
                // The quotient's field is the dividend's less the divisor's plus the bias.
                const int divisorField = exponent > kBias ? 0x1000 : 0x7000;
                const int dividendField = exponent + divisorField - kBias + (dividend < divisor ? 1 : 0);
                const auto sign = static_cast<std::uint16_t>((++signs & 1) != 0 ? kExtendedSignBit : 0);
                cases.push_back({E(static_cast<std::uint16_t>(dividendField | sign), dividend),
                                 E(static_cast<std::uint16_t>(divisorField), divisor)});
            }
            // Denormal operands: the unit normalizes them first.
            cases.push_back({E(0, dividend >> 3), E(static_cast<std::uint16_t>(kBias - 70), divisor)});
            cases.push_back({E(static_cast<std::uint16_t>(kBias + 70), dividend), E(0, divisor >> 9)});
        }
    }
    return cases;
}

// The hard radicands at both exponent parities, at the ends of the range, and as
// denormals.
std::vector<std::pair<Extended, Extended>> HardRootOperands() {
    std::vector<std::pair<Extended, Extended>> cases;
    for (const testing::RootCase c : testing::HardRoots()) {
        for (const int field : {kBias, kBias - 2, 1, 3, 0x7FFD}) {
            // An odd unbiased exponent is an even field.
            const auto adjusted = static_cast<std::uint16_t>(field + c.odd);
            cases.push_back({E(adjusted, c.significand), Extended{}});
        }
        cases.push_back({E(0, c.significand >> (1 + c.odd)), Extended{}});
    }
    return cases;
}

// Values from 2^-2 to 2^66 so that most fit and the limits are crossed.
void IntegerRange(Extended& a, Extended&) {
    if (ExponentField(a) != 0 && ExponentField(a) != 0x7FFF)
        a.signExponent = static_cast<std::uint16_t>((a.signExponent & 0x8000) | (kBias - 2 + a.significand % 68));
}

Outcome SoftToInt64(Extended a, Extended) {
    const std::int64_t r = S::ToInt64(a);
    return Outcome{{}, r, S::Flags(Extended{})};
}
Outcome X87ToInt64(Extended a, Extended) {
    const std::int64_t r = X::ToInt64(X::FromBits(a));
    return Outcome{{}, r, X::Flags(0.0L)};
}

Outcome SoftCompare(Extended a, Extended b) {
    const Ordering r = S::Compare(a, b);
    return Outcome{{}, static_cast<std::int64_t>(r), S::Flags(Extended{})};
}
Outcome X87Compare(Extended a, Extended b) {
    const Ordering r = X::Compare(X::FromBits(a), X::FromBits(b));
    return Outcome{{}, static_cast<std::int64_t>(r), X::Flags(0.0L)};
}

// The low 32 bits of an operand as a single or as an integer.
Outcome SoftLoads(Extended a, Extended) {
    const auto bits = static_cast<std::uint32_t>(a.significand);
    const S::Value singleValue = S::FromSingle(bits);
    const S::Value integerValue = S::FromInt32(static_cast<std::int32_t>(bits));
    const Extended single = S::ToBits(singleValue);
    const Extended integer = S::ToBits(integerValue);
    EXPECT_EQ(S::ClassOf(singleValue).normal, IsNormal(single)) << std::hex << bits;
    EXPECT_EQ(S::ClassOf(integerValue).normal, IsNormal(integer)) << std::hex << bits;
    return Outcome{single, static_cast<std::int64_t>(integer.significand ^ integer.signExponent), S::Flags(single)};
}
Outcome X87Loads(Extended a, Extended) {
    const auto bits = static_cast<std::uint32_t>(a.significand);
    const long double single = X::FromSingle(bits);
    const Extended integer = X::ToBits(X::FromInt32(static_cast<std::int32_t>(bits)));
    return Outcome{X::ToBits(single), static_cast<std::int64_t>(integer.significand ^ integer.signExponent),
                   X::Flags(single)};
}

// The pairs the solver gives the partial arctangent, 0 <= y < x.
void ArcTangentDomain(Extended& a, Extended& b) {
    a = Magnitude(a);
    b = Magnitude(b);
    if (S::Compare(a, b) == Ordering::Greater) std::swap(a, b);
    S::ClearFlags();
}

// Both units' form of each operation.
const Operation kSoftAdd = SoftValue([](Extended a, Extended b) { return S::Add(a, b); });
const Operation kX87Add = X87Value([](long double a, long double b) { return X::Add(a, b); });
const Operation kSoftSubtract = SoftValue([](Extended a, Extended b) { return S::Subtract(a, b); });
const Operation kX87Subtract = X87Value([](long double a, long double b) { return X::Subtract(a, b); });
const Operation kSoftMultiply = SoftValue([](Extended a, Extended b) { return S::Multiply(a, b); });
const Operation kX87Multiply = X87Value([](long double a, long double b) { return X::Multiply(a, b); });
const Operation kSoftDivide = SoftValue([](Extended a, Extended b) { return S::Divide(a, b); });
const Operation kX87Divide = X87Value([](long double a, long double b) { return X::Divide(a, b); });
const Operation kSoftSquareRoot = SoftValue([](Extended a, Extended) { return S::SquareRoot(a); });
const Operation kX87SquareRoot = X87Value([](long double a, long double) { return X::SquareRoot(a); });
const Operation kSoftRoundToInteger = SoftValue([](Extended a, Extended) { return S::RoundToInteger(a); });
const Operation kX87RoundToInteger = X87Value([](long double a, long double) { return X::RoundToInteger(a); });
const Operation kSoftPartialArcTangent = SoftValue([](Extended y, Extended x) { return S::PartialArcTangent(y, x); });
const Operation kX87PartialArcTangent =
    X87Value([](long double y, long double x) { return X::PartialArcTangent(y, x); });

// An operation on OperandCount() pairs of random operands, shaped where `shape` is
// given; one unit apart in the last place allowed where `oneUnit` says so.
struct RandomComparison {
    const char* id;
    const char* name;
    Operation soft;
    Operation x87;
    bool oneUnit = false;
    std::function<void(Extended&, Extended&)> shape = nullptr;
};

const RandomComparison kRandomComparisons[] = {
    {"Add", "add", kSoftAdd, kX87Add},
    {"Subtract", "subtract", kSoftSubtract, kX87Subtract},
    {"Multiply", "multiply", kSoftMultiply, kX87Multiply},
    {"Divide", "divide", kSoftDivide, kX87Divide},
    {"SquareRoot", "square root", kSoftSquareRoot, kX87SquareRoot},
    {"OneMinusSquare", "one minus square", SoftOneMinusSquare(), X87OneMinusSquare()},
    {"OneMinusSquareBelowOne", "one minus square, below 1", SoftOneMinusSquare(), X87OneMinusSquare(), false, BelowOne},
    {"SubtractInteger", "subtract integer", SoftSubtractInteger(), X87SubtractInteger(), false, IntegersOfEverySize},
    {"SubtractIntegerNearTheScales", "subtract integer, near the scales", SoftSubtractInteger(), X87SubtractInteger(),
     false, NearTheScales},
    {"SubtractIntegerCancelling", "subtract integer, cancelling", SoftSubtractInteger(), X87SubtractInteger(), false,
     Cancelling},
    {"RoundToInteger", "round to integer", kSoftRoundToInteger, kX87RoundToInteger},
    {"ToInt64", "to int64", SoftToInt64, X87ToInt64, false, IntegerRange},
    {"Compare", "compare", SoftCompare, X87Compare},
    {"Loads", "load", SoftLoads, X87Loads},
    {"PartialArcTangentOfThePairsTheSolverGives", "partial arctangent, 0 <= y < x", kSoftPartialArcTangent,
     kX87PartialArcTangent, true, ArcTangentDomain},
    {"PartialArcTangentOfAnyPair", "partial arctangent, any pair", kSoftPartialArcTangent, kX87PartialArcTangent, true},
};

class Differential : public ::testing::TestWithParam<RandomComparison> {};
TEST_P(Differential, OnRandomOperands) {
    const RandomComparison& c = GetParam();
    Compare(c.name, c.soft, c.x87, c.oneUnit, c.shape);
}
INSTANTIATE_TEST_SUITE_P(Operations, Differential, ::testing::ValuesIn(kRandomComparisons),
                         [](const ::testing::TestParamInfo<RandomComparison>& c) { return c.param.id; });

// An operation on a table of hard cases.
struct HardComparison {
    const char* id;
    const char* name;
    Operation soft;
    Operation x87;
    std::vector<std::pair<Extended, Extended>> (*cases)();
};

const HardComparison kHardComparisons[] = {
    {"Add", "add, hard cases", kSoftAdd, kX87Add, HardSumOperands},
    {"Subtract", "subtract, hard cases", kSoftSubtract, kX87Subtract, HardSumOperands},
    {"OneMinusSquare", "one minus square, hard cases", SoftOneMinusSquare(), X87OneMinusSquare(), HardSquareOperands},
    {"SubtractInteger", "subtract integer, hard cases", SoftSubtractInteger(), X87SubtractInteger(),
     HardIntegerOperands},
    {"Divide", "divide, hard cases", kSoftDivide, kX87Divide, HardDivisionOperands},
    {"SquareRoot", "square root, hard cases", kSoftSquareRoot, kX87SquareRoot, HardRootOperands},
};

class DifferentialHardCases : public ::testing::TestWithParam<HardComparison> {};
TEST_P(DifferentialHardCases, OfTheTable) {
    const HardComparison& c = GetParam();
    CompareCases(c.name, c.soft, c.x87, c.cases());
}
INSTANTIATE_TEST_SUITE_P(Operations, DifferentialHardCases, ::testing::ValuesIn(kHardComparisons),
                         [](const ::testing::TestParamInfo<HardComparison>& c) { return c.param.id; });

}  // namespace
}  // namespace circle

#endif
