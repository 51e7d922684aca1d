// The arctangent tests' judgements, by the reference of runtime/testing: a result is one
// of the extended values around the exact angle, and the nearer one away from halfway.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/extended/extended.h"
#include "runtime/testing/arc_tangent_reference/arc_tangent_reference.h"

namespace circle::testing {

inline constexpr int kBias = kExtendedExponentBias;
inline constexpr int kLowestExponent = 1 - kBias;  // of the smallest normal

// Before rounding, the partial arctangent errs by less than 2^-14 of a unit on its table
// path (see partial_arc_tangent.h) and by less still elsewhere, so away from halfway it
// rounds to nearest.
inline constexpr int kNearestMargin = 12;

inline std::string Show(Extended v) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", v.signExponent, static_cast<unsigned long long>(v.significand));
    return text;
}

// arctan(y / x) for positive finite y and x is one of the extended values around it.
inline void ExpectBetweenNeighbours(Extended y, Extended x, Extended result) {
    const fuzz::AngleBounds bounds = fuzz::AngleOf(y, x);
    const auto at = fuzz::MagnitudeOrdinal(result);
    EXPECT_TRUE(!SignBit(result) && bounds.lowest <= at && at <= bounds.highest)
        << "arctan(" << Show(y) << " / " << Show(x) << ") = " << Show(result) << ", not from "
        << Show(fuzz::FromMagnitudeOrdinal(bounds.lowest, false)) << " to "
        << Show(fuzz::FromMagnitudeOrdinal(bounds.highest, false));
}

// Between the neighbours, and the nearer one away from halfway.
inline void ExpectNearest(Extended y, Extended x, Extended result) {
    const auto nearest = fuzz::NearestAngle(y, x, kNearestMargin);
    if (nearest)
        EXPECT_EQ(Show(result), Show(fuzz::FromMagnitudeOrdinal(*nearest, false)))
            << "arctan(" << Show(y) << " / " << Show(x) << ")";
    else
        ExpectBetweenNeighbours(y, x, result);
}

}  // namespace circle::testing
