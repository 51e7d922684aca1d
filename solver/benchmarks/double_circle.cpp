// The double port as a whole program: n from circle.in, a trace line for every
// evaluation, the radius to circle.out. For timing the whole process beside circle.
#include <cstdio>

#include "solver/benchmarks/double_port.h"

namespace {

void TraceLine(int n) { std::printf("%d\r\n", n); }

}  // namespace

int main() {
    int n = 0;
    if (std::FILE* input = std::fopen("circle.in", "rb")) {
        if (std::fscanf(input, "%d", &n) != 1) n = 0;
        std::fclose(input);
    }
    const double radius = circle::bench::DoubleSearch(n, TraceLine);
    std::FILE* output = std::fopen("circle.out", "wb");
    if (output == nullptr) return 1;
    std::fprintf(output, "%.2f\r\n", radius);
    return std::fclose(output) == 0 ? 0 : 1;
}
