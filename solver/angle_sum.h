// The angle that chords of lengths 1..n subtend, laid end to end, on a circle.
#pragma once

#include <cstdint>

#include "runtime/extended/arc_tangent.h"
#include "runtime/frame/checks.h"
#include "runtime/number_text/integer_text.h"
#include "runtime/real6/real_arithmetic.h"
#include "runtime/text_file/text_file.h"
#include "runtime/text_file/text_output.h"
#include "solver/check_sites.h"
#include "solver/fast_angle_sum.h"
#include "solver/program.h"

namespace circle {

namespace angle_sum_detail {

// cos = (2x^2 - i^2) / (2x^2), before it is stored. IntToReal6 is exact, so the chord
// length is i itself, and so is its square: i^2 is below 2^30, so subtracting the
// integer product subtracts the real product's value, and neither product raises a flag.
template <class U>
[[gnu::always_inline]] inline typename U::Value CosineOf(std::int32_t i, typename U::Value twiceSquare) {
    return U::Divide(U::SubtractInteger(twiceSquare, i * i), twiceSquare);
}

// tan = sqrt(1 - cos^2) / cos, of the stored cosine.
template <class U>
[[gnu::always_inline]] inline typename U::Value TangentOf(typename U::Value cosine) {
    const auto sine = U::SquareRoot(U::OneMinusSquare(cosine));
    return U::Divide(sine, cosine);
}

// An angle that is not >= 0 (negative, or a NaN) has pi added.
constexpr bool TakesPi(Ordering sign) { return sign != Ordering::Greater && sign != Ordering::Equal; }

// Chord i's angle added to sum, each store checked at its own place, in the order the
// loop's body writes them.
template <class U>
[[gnu::always_inline]] inline typename U::Value AddChord(typename U::Value sum, std::int32_t i,
                                                         typename U::Value twiceSquare) {
    const auto cosine = StoreAndLoad<U>(CosineOf<U>(i, twiceSquare), kStoreCosine);
    auto angle = StoreAndLoad<U>(ArcTangent<U>(TangentOf<U>(cosine)), kStoreAngle);
    if (TakesPi(CompareAt<U>(angle, U::FromSingle(kSingleZero), kStoreAngle)))
        angle = StoreAndLoad<U>(U::Add(angle, U::FromBits(kPi)), kStoreAnglePlusPi);
    return StoreAndLoad<U>(U::Add(sum, angle), kStoreSum);
}

// AddChord out of line, for the chords that take the checked path: the last chord of an
// odd n and a pair done again after a fault. They are rare, and inlined beside the pair
// they would triple the code the compiler optimises as one function.
template <class U>
[[gnu::noinline]] typename U::Value AddChordApart(typename U::Value sum, std::int32_t i,
                                                  typename U::Value twiceSquare) {
    return AddChord<U>(sum, i, twiceSquare);
}

// The angle as the loop assigns it after its test against 0, pi added where it takes it.
template <class U>
[[gnu::always_inline]] inline typename U::Value TurnedOnce(typename U::Value angle, bool& fits) {
    if (TakesPi(U::Compare(angle, U::FromSingle(kSingleZero))))
        return RoundedOnUnit<U>(U::Add(angle, U::FromBits(kPi)), fits);
    return angle;
}

// Chords i and i + 1 added to sum, their operations side by side, so that the second
// chord's chain of operations runs while the first one's waits. Nothing but the flags
// and the sum changes before the checks, and the flags are sticky, so one check at the
// end stands for every store's: when any of them would end the run, the flags (which
// held no fault when the pair began) are cleared and the pair is done again chord by
// chord, which ends the run at the first check that fails, as the loop's body would.
// Every value of the pair comes from sum and twiceSquare, which the clear hands on as
// new, so the chord-by-chord pass computes them again and raises the flags again.
// A store that a Real6 cannot hold shows in the flags too, so fits is not read: a NaN or
// an infinity comes with its fault flag, the only finite value that large is a cosine,
// RoundedOnUnit makes it zero, and the tangent of a zero cosine divides by zero.
template <class U>
[[gnu::always_inline]] inline typename U::Value AddChordPair(typename U::Value sum, std::int32_t i,
                                                             typename U::Value twiceSquare) {
    bool fits = true;
    const auto firstCosine = RoundedOnUnit<U>(CosineOf<U>(i, twiceSquare), fits);
    const auto secondCosine = RoundedOnUnit<U>(CosineOf<U>(i + 1, twiceSquare), fits);
    const auto firstTangent = TangentOf<U>(firstCosine);
    const auto secondTangent = TangentOf<U>(secondCosine);
    const auto firstAngle = TurnedOnce<U>(RoundedOnUnit<U>(ArcTangent<U>(firstTangent), fits), fits);
    const auto secondAngle = TurnedOnce<U>(RoundedOnUnit<U>(ArcTangent<U>(secondTangent), fits), fits);
    const auto pairSum = RoundedOnUnit<U>(U::Add(RoundedOnUnit<U>(U::Add(sum, firstAngle), fits), secondAngle), fits);
    if (FaultCode(U::Flags(pairSum)) != 0) [[unlikely]] {
        U::ClearFlags(sum, twiceSquare);
        return AddChordApart<U>(AddChordApart<U>(sum, i, twiceSquare), i + 1, twiceSquare);
    }
    return pairSum;
}

}  // namespace angle_sum_detail

// Writes the trace line holding n, then sums the central angles of chords 1..n on a
// circle of radius x. Every assignment rounds to a Real6, so the sum is one of rounded
// angles, each from a rounded cosine.
template <class Unit>
Real6 AngleSum(Real6 x) {
    using namespace angle_sum_detail;
    using U = Unit;
    StackCheck(kAngleSumLocals, kAngleSumEntry);
    Real6 sum = kReal6Zero;
    WriteInteger(StdOutput, n, 0);
    WriteLineEnd(StdOutput);
    IoCheck(kAfterTraceLine);
    const std::int32_t last = n;
    if (1 <= last) {  // otherwise no chord: the sum stays 0
        // The reals are kept on the unit as their Real6 variables hold them: every
        // assignment rounds to a Real6, and x is loaded once for the whole loop.
        const auto radius = LoadReal6<U>(x);
        // 2x^2 is the same value for every chord; its flags, raised once here, stay pending
        // for the first check in the loop as they would if it were formed for every chord.
        const auto twiceSquare = U::Multiply(U::Multiply(radius, radius), U::FromSingle(kSingleTwo));
        auto sumValue = LoadReal6<U>(sum);
        std::int32_t i = 1;
        // Pairs, or the chord kernels, only from a start with no fault pending on the unit:
        // a pair that fails clears the flags, and a kernel leaves every chord that could
        // fault to the exact path.
        if (FaultCode(U::Flags(twiceSquare)) == 0) {
            if constexpr (kFastChordsOn<U>) {
                sumValue = FastChordSum<U>(twiceSquare, last);
                i = last + 1;
            } else {
                for (; i < last; i += 2) sumValue = AddChordPair<U>(sumValue, i, twiceSquare);
            }
        }
        for (; i <= last; ++i) sumValue = AddChordApart<U>(sumValue, i, twiceSquare);
        // sumValue holds a Real6 exactly: this store does not round.
        sum = StoreReal6<U>(sumValue, kStoreSum);
    }
    ReleaseStack(kAngleSumLocals);
    return sum;
}

}  // namespace circle
