// The software unit's sticky exception flags.
#pragma once

#include <cstdint>

#include "runtime/extended/extended.h"

namespace circle::soft {

// ORed into by every operation, reset only by SoftUnit::ClearFlags.
inline std::uint8_t raisedFlags = 0;

[[gnu::always_inline]] inline void Raise(std::uint8_t flags) {
    raisedFlags = static_cast<std::uint8_t>(raisedFlags | flags);
}

}  // namespace circle::soft
