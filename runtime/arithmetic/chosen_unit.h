// Runs code on the arithmetic unit that ArithmeticSetup chose.
#pragma once

#include "runtime/arithmetic/arithmetic_setup.h"
#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"

namespace circle {

// Calls body.template operator()<Unit>() for the unit in force: the software unit in
// class 0, the x87 unit in classes 1 to 3. A processor without an x87 unit has the
// software unit alone.
template <class Body>
decltype(auto) OnChosenUnit(Body&& body) {
#if CIRCLE_HAVE_X87
    if (FpuClass != kClassSoftware) return body.template operator()<X87Unit>();
#endif
    return body.template operator()<SoftUnit>();
}

}  // namespace circle
