// The command line of circle-trace: one n, or --help, or --version.
#pragma once

#include <cstdint>

namespace circle {

enum class TraceRequest : std::uint8_t { Trace, Help, Version, Usage };

struct TraceArguments {
    TraceRequest request;
    std::int16_t n;  // for Trace
};

// "circle-trace N" with N a decimal integer from -32768 to 32767 (an optional sign,
// then digits); "--help"; "--version". Anything else, no argument or more than one, is
// a usage error.
TraceArguments ParseArguments(int argc, const char* const* argv);

}  // namespace circle
