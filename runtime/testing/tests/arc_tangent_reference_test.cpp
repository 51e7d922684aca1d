// The arctangent reference against the x87's own results, within one unit of the exact
// angle and no wider.
#include "runtime/testing/arc_tangent_reference/arc_tangent_reference.h"

#include <gtest/gtest.h>

#include "runtime/arithmetic/x87_unit.h"

namespace circle::fuzz {
namespace {

#if CIRCLE_HAVE_X87
constexpr std::uint64_t kTop = kExtendedIntegerBit;
constexpr std::uint16_t kOneField = 0x3FFF;

// The bounds hold the x87's own partial arctangent, within one unit of the exact angle,
// and shut out a result two units off it.
TEST(ArcTangentReference, BoundsHoldTheAngleAndNoMore) {
    X87Unit::LoadControlWord();
    const Extended pairs[][2] = {
        {{kTop, kOneField}, {kTop, kOneField}},                       // 1, 1: pi/4
        {{kTop, kOneField}, {0xC000000000000000ULL, kOneField + 1}},  // 1 / 3
        {{0xAAAAAAAAAAAAAAABULL, kOneField - 2}, {kTop, kOneField}},
        {{kTop, kOneField - 100}, {kTop, kOneField}},          // a tiny ratio
        {{kTop, 0x0001}, {kTop, 0x7FFE}},                      // a denormal angle
        {{kTop, kOneField}, {kTop, kOneField | 0x8000}},       // 3 pi / 4
        {{kTop, kOneField | 0x8000}, {kTop, kOneField - 70}},  // near -pi/2
        {{kTop, kOneField}, {kTop, 0xBFFF - 90}},              // near pi
        {{0x1234, 0}, {kTop | 5, kOneField}},
    };
    for (const auto& pair : pairs) {
        const Extended r =
            X87Unit::ToBits(X87Unit::PartialArcTangent(X87Unit::FromBits(pair[0]), X87Unit::FromBits(pair[1])));
        const AngleBounds bounds = AngleOf(pair[0], pair[1]);
        const auto at = MagnitudeOrdinal(r);
        EXPECT_EQ(bounds.negative, SignBit(r));
        EXPECT_LE(bounds.lowest, at);
        EXPECT_GE(bounds.highest, at);
        EXPECT_LE(bounds.highest - bounds.lowest, 2U);
        EXPECT_GT(at + 2, bounds.highest);
        if (at >= 2) {
            EXPECT_LT(at - 2, bounds.lowest);
        }
    }
}
#endif

}  // namespace
}  // namespace circle::fuzz
