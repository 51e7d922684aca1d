// The exact error of a Real6 value's square in double, without a fused multiply-add.
#pragma once

#include <cstdint>

namespace circle::fast_chords {

// c * c - p exactly, for a Real6 value c (40 bits) and p = c * c rounded, without a fused
// multiply-add: c split into its top 21 bits and the rest (19), whose products are exact,
// and so are their sums with p (Dekker's product). Contracting any of them into a fused
// multiply-add changes nothing, every product being exact.
inline constexpr std::int64_t kLowHalfMask = (std::int64_t{1} << 32) - 1;
template <class L>
[[gnu::always_inline]] inline typename L::D SplitSquareError(typename L::D c, typename L::D p) {
    const typename L::D high = L::Value(L::Bits(c) & ~kLowHalfMask);
    const typename L::D low = c - high;
    return ((high * high - p) + 2 * high * low) + low * low;
}

}  // namespace circle::fast_chords
