// A code location as segment:offset, the form in which a run's end names its cause.
#pragma once

#include <cstdint>

namespace circle {

struct Place {
    std::uint16_t segment;
    std::uint16_t offset;

    friend constexpr bool operator==(const Place&, const Place&) = default;
};

// No place recorded: the run ended without an error message.
inline constexpr Place kNoPlace{0, 0};

}  // namespace circle
