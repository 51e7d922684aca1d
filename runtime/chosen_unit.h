// Runs code on the arithmetic unit that ArithmeticSetup chose.
#pragma once

#include "runtime/arithmetic_setup.h"
#include "runtime/x87_unit.h"

namespace circle {

// Calls body.template operator()<Unit>() for the unit in force: the x87 unit in
// classes 1 to 3.
template <class Body>
decltype(auto) OnChosenUnit(Body&& body) {
#if CIRCLE_HAVE_X87
    return body.template operator()<X87Unit>();
#else
#error "no arithmetic unit for this processor"
#endif
}

}  // namespace circle
