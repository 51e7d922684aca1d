// The bisection for the radius on which the chords turn through 6.28 radians.
#pragma once

#include "runtime/frame/checks.h"
#include "runtime/number_text/format_real.h"
#include "runtime/real6/real_arithmetic.h"
#include "runtime/text_file/text_file.h"
#include "runtime/text_file/text_output.h"
#include "solver/angle_sum.h"
#include "solver/check_sites.h"
#include "solver/program.h"

namespace circle {

// One pass of the search, as a caller that watches it sees it.
struct SearchPass {
    Real6 mid;
    bool evaluated;  // whether AngleSum ran: the diameter exceeded n
    Real6 value;     // AngleSum(mid) when evaluated
    bool raisedLow;  // lo := mid; otherwise hi := mid
};

struct NoWatcher {
    void operator()(const SearchPass&) const {}
};

// Halves [0, 10000] while it is wider than 0.01: 20 passes, every mid a multiple of
// 625/65536. Returns the lower end.
template <class Unit, class Watcher = NoWatcher>
Real6 SearchRadius(Watcher watch = {}) {
    using U = Unit;
    const auto two = U::FromSingle(kSingleTwo);
    Real6 lo = kSearchLow;
    Real6 hi = kSearchHigh;
    while (CompareAt<U>(U::FromBits(kStoppingWidth), U::Subtract(LoadReal6<U>(hi), LoadReal6<U>(lo)),
                        kStoreTrialRadius) == Ordering::Less) {
        SearchPass pass{};
        pass.mid = StoreReal6<U>(U::Divide(U::Add(LoadReal6<U>(lo), LoadReal6<U>(hi)), two), kStoreTrialRadius);
        const Ordering diameter =
            CompareAt<U>(U::Multiply(LoadReal6<U>(pass.mid), two), U::FromInt32(n), kStoreTrialRadius);
        if (diameter == Ordering::Less || diameter == Ordering::Equal) {
            pass.raisedLow = true;
        } else {
            pass.evaluated = true;
            pass.value = AngleSum<U>(pass.mid);
            pass.raisedLow = CompareAt<U>(U::FromBits(kTargetAngle), LoadReal6<U>(pass.value), kStoreTrialRadius) !=
                             Ordering::Greater;
        }
        (pass.raisedLow ? lo : hi) = pass.mid;
        watch(pass);
    }
    return lo;
}

template <class Unit>
void FindRadiusOn() {
    StackCheck(kFindRadiusLocals, kFindRadiusEntry);
    const Real6 lo = SearchRadius<Unit>();
    AssignName(StdOutput, kOutputName);
    // Re-aiming StdOutput writes out the trace still in its buffer. A failure there is a
    // failed trace write and ends the run as one, before circle.out is created or
    // truncated: the old result then survives whatever the length of the trace.
    IoCheck(kAfterTraceLine);
    OpenOutput(StdOutput);
    IoCheck(kAfterOpenOutput);
    WriteReal<Unit>(StdOutput, LoadReal6<Unit>(lo), 0, 2);
    WriteLineEnd(StdOutput);
    IoCheck(kAfterWriteRadius);
    CloseFile(StdOutput);
    IoCheck(kAfterCloseOutput);
    ReleaseStack(kFindRadiusLocals);
}

}  // namespace circle
