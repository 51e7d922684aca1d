// Steps on 64-bit words and 128-bit values for the partial arctangent, written so that
// each becomes the one or two instructions it needs: the compilers turn a product or a
// shift of the 128-bit type into a general one when they cannot see that its operands
// are short.
#pragma once

#include <cstdint>

#include "runtime/arithmetic/soft/wide.h"

namespace circle::soft {

// The high word of a signed 64 x 64-bit product, (a * b) >> 64.
[[gnu::always_inline]] inline std::int64_t MultiplyHigh(std::int64_t a, std::int64_t b) {
#if CIRCLE_X86_64_ASSEMBLY
    std::int64_t high;
    std::int64_t low;
    __asm__("imulq %[b]" : "=d"(high), "=a"(low) : "a"(a), [b] "rm"(b) : "cc");
    return high;
#else
    return static_cast<std::int64_t>((SignedWide{a} * b) >> 64);
#endif
}

// (a * b) >> 64 for |b| < 2^31 from the top half of a: one 64-bit product, within two
// units of the exact high word.
[[gnu::always_inline]] inline std::int64_t MultiplyHighByShort(std::int64_t a, std::int64_t b) {
    return ((a >> 32) * b) >> 32;
}

// x << count for 0 <= count < 64.
[[gnu::always_inline]] inline WideWords ShiftLeftShort(WideWords x, int count) {
    return {(x.high << count) | ((x.low >> 1) >> (63 - count)), x.low << count};
}

}  // namespace circle::soft
