// The bits of one trivially copyable type as another of the same size: std::bit_cast where
// the C++ library has it, else the compiler's built-in that std::bit_cast stands on
// (emscripten's library has no std::bit_cast).
#pragma once

#include <bit>

namespace circle::soft {

template <class To, class From>
constexpr To BitCopy(const From& from) {
    static_assert(sizeof(To) == sizeof(From), "the same size");
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

}  // namespace circle::soft
