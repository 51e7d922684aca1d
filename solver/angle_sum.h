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
    // The reals are kept on the unit as their Real6 variables hold them: every
    // assignment rounds through StoreAndLoad, and x is loaded once for the whole loop.
    const auto radius = LoadReal6<U>(x);
    // 2x^2 is the same value for every chord; its flags, raised once here, stay pending
    // for the first check in the loop as they would if it were formed for every chord.
    const auto twiceSquare = U::Multiply(U::Multiply(radius, radius), two);
    auto sumValue = LoadReal6<U>(sum);
    for (std::int16_t i = 1;; ++i) {
        // IntToReal6 is exact: the chord length is i itself.
        const auto chordLength = U::FromInt32(i);
        // cos = (2x^2 - i^2) / (2x^2)
        const auto numerator = U::Subtract(twiceSquare, U::Multiply(chordLength, chordLength));
        const auto cosine = StoreAndLoad<U>(U::Divide(numerator, twiceSquare), kStoreCosine);
        // angle = arctan(sqrt(1 - cos^2) / cos)
        const auto sine = U::SquareRoot(U::Subtract(U::FromSingle(kSingleOne), U::Multiply(cosine, cosine)));
        auto angle = StoreAndLoad<U>(ArcTangent<U>(U::Divide(sine, cosine)), kStoreAngle);
        const Ordering sign = CompareAt<U>(angle, U::FromSingle(kSingleZero), kStoreAngle);
        if (sign != Ordering::Greater && sign != Ordering::Equal)
            angle = StoreAndLoad<U>(U::Add(angle, U::FromBits(kExtendedPi)), kStoreAnglePlusPi);
        sumValue = StoreAndLoad<U>(U::Add(sumValue, angle), kStoreSum);
        if (i == last) break;
    }
    // sumValue holds a Real6 exactly: this store does not round.
    sum = StoreReal6<U>(sumValue, kStoreSum);
    return sum;
}

}  // namespace circle
