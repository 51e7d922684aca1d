// Prints the arctangent polynomial's coefficients as double_arc_tangent.h holds them,
// from the fit of arc_tangent_fit.h: build/default/solver/fast_chords/tests/arc_tangent_terms.
#include <cstdio>

#include "solver/fast_chords/tests/arc_tangent_fit.h"

namespace {
constexpr int kTermsALine = 4;
}

int main() {
    std::printf("inline constexpr double kArcTangentTerms[] = {\n");
    int column = 0;
    for (const double term : circle::testing::FittedArcTangentTerms()) {
        std::printf(column == 0 ? "    %.13a," : " %.13a,", term);
        if (++column == kTermsALine) {
            std::printf("\n");
            column = 0;
        }
    }
    std::printf("};\n");
}
