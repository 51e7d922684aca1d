// What circle gives on one case, computed in-process: the run's outputs and the number it
// read.
#pragma once

#include <cstdint>

#include "trace/run_output.h"

namespace circle {

struct Expectation {
    CircleRunOutput output;
    bool numberRead;  // false where circle refused the number
    std::int16_t n;
};

// Runs circle on the case's file; nullptr, or why the case has no expectation (a text
// of the program's own, the same in every process of it).
const char* Expect(const char* path, Expectation& e);

}  // namespace circle
