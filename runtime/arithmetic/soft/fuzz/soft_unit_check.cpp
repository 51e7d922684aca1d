// The software unit against the x87 unit: one operation on bit patterns, every result
// bit and flag; the arctangents judged by the reference where the units differ.
#include <string>

#include "runtime/arithmetic/soft/fuzz/soft_unit_check.h"
#include "runtime/extended/arc_tangent.h"
#include "runtime/testing/fuzz_support/fuzz_units.h"

#if CIRCLE_HAVE_X87
#include "runtime/testing/arc_tangent_reference/arc_tangent_reference.h"

namespace circle::fuzz {
namespace {

using S = SoftUnit;
using X = X87Unit;

constexpr std::size_t kInputSize = 21;  // the operation, then two operands

enum Operation : std::uint8_t {
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kSquareRoot,
    kOneMinusSquare,
    kSubtractInteger,
    kRoundToInteger,
    kToInt64,
    kCompare,
    kFromSingle,
    kFromInt32,
    kPartialArcTangent,
    kArcTangent,
    kOperationCount
};

const char* const kNames[kOperationCount] = {"add",
                                             "subtract",
                                             "multiply",
                                             "divide",
                                             "square root",
                                             "one minus square",
                                             "subtract integer",
                                             "round to integer",
                                             "to int64",
                                             "compare",
                                             "from single",
                                             "from int32",
                                             "partial arctangent",
                                             "arctangent"};

struct Outcome {
    Extended value;
    std::int64_t integer;
    std::uint8_t flags;
    bool classOfBits;  // the unit's class and sign of the result are those of its bits
};

template <class Unit>
Outcome Run(Operation op, Extended a, Extended b) {
    using V = typename Unit::Value;
    const V x = Unit::FromBits(a);
    const V y = Unit::FromBits(b);
    const auto low = static_cast<std::uint32_t>(b.significand);
    Unit::ClearFlags();
    V r = Unit::FromBits(Extended{0, 0});
    std::int64_t integer = 0;
    switch (op) {
        case kAdd:
            r = Unit::Add(x, y);
            break;
        case kSubtract:
            r = Unit::Subtract(x, y);
            break;
        case kMultiply:
            r = Unit::Multiply(x, y);
            break;
        case kDivide:
            r = Unit::Divide(x, y);
            break;
        case kSquareRoot:
            r = Unit::SquareRoot(x);
            break;
        case kOneMinusSquare:
            r = Unit::OneMinusSquare(x);
            break;
        case kSubtractInteger:
            r = Unit::SubtractInteger(x, static_cast<std::int32_t>(low));
            break;
        case kRoundToInteger:
            r = Unit::RoundToInteger(x);
            break;
        case kToInt64:
            integer = Unit::ToInt64(x);
            break;
        case kCompare:
            integer = static_cast<std::int64_t>(Unit::Compare(x, y));
            break;
        case kFromSingle:
            r = Unit::FromSingle(low);
            break;
        case kFromInt32:
            r = Unit::FromInt32(static_cast<std::int32_t>(low));
            break;
        case kPartialArcTangent:
            r = Unit::PartialArcTangent(x, y);
            break;
        case kArcTangent:
            r = ArcTangent<Unit>(x);
            break;
        case kOperationCount:
            break;
    }
    const Extended bits = Unit::ToBits(r);
    const ValueClass kind = Unit::ClassOf(r);
    return {bits, integer, Unit::Flags(r), kind.normal == IsNormal(bits) && kind.negative == SignBit(bits)};
}

bool IsFiniteNonzero(Extended v) {
    const int field = ExponentField(v);
    if (field == kExtendedMaxExponent || v.significand == 0) return false;
    // Unnormals are no operands of the partial arctangent: the units make them invalid.
    return field == 0 || (v.significand >> 63) != 0;
}

// Near the smallest normal the units may tell underflow differently when their results
// differ in the last place.
bool SameFlags(const Outcome& s, const Outcome& x) {
    const bool nearSmallestNormal = ExponentField(s.value) <= 1 && ExponentField(x.value) <= 1;
    const std::uint8_t ignored = nearSmallestNormal ? kFlagUnderflow : 0;
    return (s.flags | ignored) == (x.flags | ignored);
}

// The angle the soft unit gave lies between the extended values around the exact one.
std::string JudgeAngle(Extended y, Extended x, const Outcome& s, const Outcome& hard) {
    if (!IsFiniteNonzero(y) || !IsFiniteNonzero(x)) return "special operands give another angle";
    if (!SameFlags(s, hard)) return "flags differ";
    const AngleBounds bounds = AngleOf(y, x);
    if (ExponentField(s.value) == kExtendedMaxExponent || SignBit(s.value) != bounds.negative)
        return "not a finite angle of the right sign";
    const auto at = MagnitudeOrdinal(s.value);
    if (at < bounds.lowest || at > bounds.highest) return "not one of the values around the exact angle";
    return "";
}

std::string Describe(Operation op, Extended a, Extended b, const Outcome& s, const Outcome& x) {
    return std::string(kNames[op]) + "(" + Show(a) + ", " + Show(b) + "): soft " + Show(s.value) + " " +
           std::to_string(s.integer) + " flags " + std::to_string(s.flags) + ", x87 " + Show(x.value) + " " +
           std::to_string(x.integer) + " flags " + std::to_string(x.flags);
}

}  // namespace

std::string CheckSoftUnit(const std::uint8_t* data, std::size_t size) {
    if (size < kInputSize) return "";
    const auto op = static_cast<Operation>(data[0] % kOperationCount);
    const Extended a = ExtendedAt(data + 1);
    const Extended b = ExtendedAt(data + 11);
    X::LoadControlWord();
    const Outcome s = Run<S>(op, a, b);
    const Outcome x = Run<X>(op, a, b);
    if (!s.classOfBits)
        return Describe(op, a, b, s, x) + ": the soft unit's class of the result is not that of its bits";
    if (s.value == x.value && s.integer == x.integer && s.flags == x.flags) return "";
    if (op != kPartialArcTangent && op != kArcTangent) return Describe(op, a, b, s, x);
    const Extended one{kExtendedIntegerBit, kExtendedExponentBias};
    const std::string fault = op == kArcTangent ? JudgeAngle(a, one, s, x) : JudgeAngle(a, b, s, x);
    return fault.empty() ? "" : Describe(op, a, b, s, x) + ": " + fault;
}

}  // namespace circle::fuzz

#else

namespace circle::fuzz {

// Without an x87 unit there is nothing to hold the software unit against (nor, without
// 128-bit integers, an arctangent reference to judge it by).
std::string CheckSoftUnit(const std::uint8_t*, std::size_t) { return ""; }

}  // namespace circle::fuzz

#endif
