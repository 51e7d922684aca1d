// The command line of circle-trace: N, or --svg N, or --help, or --version.
#pragma once

#include <cstdint>

#include "trace/number_argument.h"

namespace circle {

enum class TraceRequest : std::uint8_t { Trace, Picture, Help, Version, Usage, RefusedNumber };

struct TraceArguments {
    TraceRequest request;
    std::int16_t n;          // for Trace and Picture
    NumberArgument refusal;  // for RefusedNumber: why N was refused
};

// "circle-trace N" or "circle-trace --svg N", with N in any form circle.in takes;
// "--help"; "--version". No argument, more than one N, or an option it does not know is
// a usage error; an N that circle would refuse is refused with the reason.
TraceArguments ParseArguments(int argc, const char* const* argv);

}  // namespace circle
