// The arithmetic units every unit-generic test runs on.
#pragma once

#include <gtest/gtest.h>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"

namespace circle::testing {

#if CIRCLE_HAVE_X87
using ArithmeticUnits = ::testing::Types<X87Unit, SoftUnit>;
#else
using ArithmeticUnits = ::testing::Types<SoftUnit>;
#endif

// Hides a value from the optimiser, so that an operation on it runs on the unit and
// raises its flags instead of being folded at compile time.
inline Extended Opaque(Extended x) {
#if defined(__GNUC__)
    __asm__ volatile("" : "+m"(x));
    return x;
#else
    volatile Extended hidden = x;
    return hidden;
#endif
}

}  // namespace circle::testing
