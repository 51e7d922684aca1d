// Real variables in expressions: the exact load of a Real6 onto a unit, the rounding
// store back, and the comparisons the program tests.
#pragma once

#include "runtime/arithmetic/arithmetic_faults.h"
#include "runtime/extended/arithmetic_unit.h"
#include "runtime/real6/real6.h"

namespace circle {

template <class Unit>
typename Unit::Value LoadReal6(Real6 r) {
    return Unit::FromBits(Real6ToExtended(r));
}

// Rounds the value of an expression to a Real6. A pending fault of the expression, or
// a magnitude too large for a Real6, ends the run at the store's place; nothing is
// stored then.
template <class Unit>
[[gnu::always_inline]] inline Real6 StoreReal6(typename Unit::Value v, Place place) {
    CheckFaults<Unit>(v, place);
    Real6 r;
    if (!ExtendedToReal6(Unit::ToBits(v), &r)) RunError(kCodeOverflow, place);
    return r;
}

// The value a Real6 variable holds once v is assigned to it, kept on the unit, without
// the store's checks: fits is cleared (and the value is zero) when v is too large for a
// Real6.
template <class Unit>
[[gnu::always_inline]] inline typename Unit::Value RoundedOnUnit(typename Unit::Value v, bool& fits) {
    if constexpr (FieldsApartUnit<Unit>) {
        std::int32_t exponentField = Unit::ExponentFieldOf(v);
        std::uint64_t significand = Unit::SignificandOf(v);
        fits = RoundReal6Fields(exponentField, significand) && fits;
        return Unit::WithFields(v, exponentField, significand);
    } else {
        Extended rounded{0, 0};
        fits = RoundToReal6(Unit::ToBits(v), &rounded) && fits;
        return Unit::FromBits(rounded);
    }
}

// The value of an expression as a Real6 variable holds it, kept on the unit for the
// expressions that read the variable: LoadReal6 of StoreReal6, without the six bytes.
template <class Unit>
[[gnu::always_inline]] inline typename Unit::Value StoreAndLoad(typename Unit::Value v, Place place) {
    CheckFaults<Unit>(v, place);
    bool fits = true;
    const auto rounded = RoundedOnUnit<Unit>(v, fits);
    if (!fits) RunError(kCodeOverflow, place);
    return rounded;
}

// a against b, ending the run at place when the comparison (or what produced its
// operands) raised a fault.
template <class Unit>
Ordering CompareAt(typename Unit::Value a, typename Unit::Value b, Place place) {
    const Ordering order = Unit::Compare(a, b);
    CheckFaults<Unit>(a, place);
    CheckFaults<Unit>(b, place);
    return order;
}

}  // namespace circle
