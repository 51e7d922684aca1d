// The chord kernels the processor has, as the parameters of a test suite named by kernel.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "solver/fast_chords/chord_kernels.h"

namespace circle::fast_chords {
inline void PrintTo(const NamedChordKernel& kernel, std::ostream* out) { *out << kernel.name; }
}  // namespace circle::fast_chords

namespace circle::testing {

inline auto AvailableKernels() {
    return ::testing::ValuesIn(fast_chords::AvailableChordKernels().begin(),
                               fast_chords::AvailableChordKernels().end());
}

inline std::string KernelName(const ::testing::TestParamInfo<fast_chords::NamedChordKernel>& kernel) {
    return kernel.param.name;
}

}  // namespace circle::testing
