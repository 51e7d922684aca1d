// The arithmetic units every unit-generic test runs on.
#pragma once

#include <gtest/gtest.h>

#include "runtime/x87_unit.h"

namespace circle::testing {

using ArithmeticUnits = ::testing::Types<X87Unit>;

}  // namespace circle::testing
