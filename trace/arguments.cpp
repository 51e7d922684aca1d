#include "trace/arguments.h"

#include <cstring>

#include "runtime/number_text/parse_integer.h"
#include "solver/program.h"

namespace circle {
namespace {

constexpr char kHelpOption[] = "--help";
constexpr char kVersionOption[] = "--version";
constexpr char kHexMark = '$';  // circle.in's hexadecimal form, not a decimal

bool ParseN(const char* text, std::int16_t* result) {
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > UINT16_MAX || std::strchr(text, kHexMark) != nullptr) return false;
    std::int32_t value = 0;
    if (!ParseInteger(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint16_t>(length), &value))
        return false;
    if (value < kLowestN || value > kHighestN) return false;
    *result = static_cast<std::int16_t>(value);
    return true;
}

}  // namespace

TraceArguments ParseArguments(int argc, const char* const* argv) {
    if (argc != 2) return {TraceRequest::Usage, 0};
    const char* argument = argv[1];
    if (std::strcmp(argument, kHelpOption) == 0) return {TraceRequest::Help, 0};
    if (std::strcmp(argument, kVersionOption) == 0) return {TraceRequest::Version, 0};
    std::int16_t value = 0;
    if (!ParseN(argument, &value)) return {TraceRequest::Usage, 0};
    return {TraceRequest::Trace, value};
}

}  // namespace circle
