// The arithmetic units every unit-generic test runs on.
#pragma once

#include <gtest/gtest.h>

#include "runtime/soft_unit.h"
#include "runtime/x87_unit.h"

namespace circle::testing {

#if CIRCLE_HAVE_X87
using ArithmeticUnits = ::testing::Types<X87Unit, SoftUnit>;
#else
using ArithmeticUnits = ::testing::Types<SoftUnit>;
#endif

}  // namespace circle::testing
