// libFuzzer entry of one target: CIRCLE_FUZZ_CHECK names its check (fuzz_check.h).
#include <cstdio>
#include <cstdlib>

#include "runtime/testing/fuzz_support/fuzz_check.h"

namespace circle::fuzz {
std::string CIRCLE_FUZZ_CHECK(const std::uint8_t* data, std::size_t size);
}  // namespace circle::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = circle::fuzz::CIRCLE_FUZZ_CHECK(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
