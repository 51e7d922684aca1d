// The angle that chords of lengths 1..n subtend, laid end to end, on a circle.
#pragma once

#include "runtime/arc_tangent.h"
#include "runtime/number_text.h"
#include "runtime/real_arithmetic.h"
#include "runtime/run_frame.h"
#include "runtime/text_file.h"
#include "solver/check_sites.h"
#include "solver/program.h"

namespace circle {

// Writes the trace line holding n, then sums the central angles of chords 1..n on a
// circle of radius x. Every assignment rounds to a Real6, so the sum is one of rounded
// angles, each from a rounded cosine.
template <class Unit>
Real6 AngleSum(Real6 x) {
    StackCheck(kAngleSumLocals, kAngleSumEntry);
    using U = Unit;
    Real6 sum = kReal6Zero;
    WriteInteger(StdOutput, n, 0);
    WriteLineEnd(StdOutput);
    IoCheck(kAfterTraceLine);
    const std::int16_t last = n;
    if (1 > last) return sum;
    const auto two = U::FromSingle(kSingleTwo);
    for (std::int16_t i = 1;; ++i) {
        const Real6 chordLength = IntToReal6(i);
        // cos = (2x^2 - i^2) / (2x^2), x*x formed once for each side.
        const auto numerator = U::Subtract(U::Multiply(U::Multiply(LoadReal6<U>(x), LoadReal6<U>(x)), two),
                                           U::Multiply(LoadReal6<U>(chordLength), LoadReal6<U>(chordLength)));
        const auto denominator = U::Multiply(U::Multiply(LoadReal6<U>(x), LoadReal6<U>(x)), two);
        const Real6 cosine = StoreReal6<U>(U::Divide(numerator, denominator), kStoreCosine);
        // angle = arctan(sqrt(1 - cos^2) / cos)
        const auto sine = U::SquareRoot(
            U::Subtract(U::FromSingle(kSingleOne), U::Multiply(LoadReal6<U>(cosine), LoadReal6<U>(cosine))));
        Real6 angle = StoreReal6<U>(ArcTangent<U>(U::Divide(sine, LoadReal6<U>(cosine))), kStoreAngle);
        const Ordering sign = CompareAt<U>(LoadReal6<U>(angle), U::FromSingle(kSingleZero), kStoreAngle);
        if (sign != Ordering::Greater && sign != Ordering::Equal)
            angle = StoreReal6<U>(U::Add(LoadReal6<U>(angle), U::FromBits(kExtendedPi)), kStoreAnglePlusPi);
        sum = StoreReal6<U>(U::Add(LoadReal6<U>(sum), LoadReal6<U>(angle)), kStoreSum);
        if (i == last) break;
    }
    return sum;
}

}  // namespace circle
