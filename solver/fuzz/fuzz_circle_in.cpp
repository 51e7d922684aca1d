// libFuzzer entry: arbitrary bytes as circle.in, through the whole run in-process.
#include <cstdio>
#include <cstdlib>

#include "solver/fuzz/run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = circle::fuzz::CheckRunOn(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
