#include "trace/arguments.h"

#include <cstring>

namespace circle {
namespace {

constexpr char kHelpOption[] = "--help";
constexpr char kVersionOption[] = "--version";
constexpr char kPictureOption[] = "--svg";
constexpr char kOptionMark[] = "--";  // no N begins so: circle reads "--5" as no integer
constexpr char kEndOfOptions[] = "--";

// A single minus does not count, so "-5" still reaches the number reader.
bool IsOption(const char* argument) { return std::strncmp(argument, kOptionMark, 2) == 0; }

// N after "--": any text, an option's look-alike too, is read as N.
TraceArguments NumberArgumentOnly(TraceRequest request, const char* argument) {
    const NumberArgument number = ReadNumberArgument(argument);
    if (number.verdict != NumberVerdict::Accepted) return {TraceRequest::RefusedNumber, 0, number};
    return {request, static_cast<std::int16_t>(number.value), {}};
}

// N without "--": an argument that looks like an option is a usage error.
TraceArguments NumberRequest(TraceRequest request, const char* argument) {
    if (IsOption(argument)) return {TraceRequest::Usage, 0, {}};
    return NumberArgumentOnly(request, argument);
}

}  // namespace

TraceArguments ParseArguments(int argc, const char* const* argv) {
    // "--" before N ends the options: "circle-trace -- 5", "circle-trace --svg -- 5".
    if (argc == 3 && std::strcmp(argv[1], kEndOfOptions) == 0) return NumberArgumentOnly(TraceRequest::Trace, argv[2]);
    if (argc == 4 && std::strcmp(argv[1], kPictureOption) == 0 && std::strcmp(argv[2], kEndOfOptions) == 0)
        return NumberArgumentOnly(TraceRequest::Picture, argv[3]);
    if (argc == 3 && std::strcmp(argv[1], kPictureOption) == 0) return NumberRequest(TraceRequest::Picture, argv[2]);
    if (argc != 2) return {TraceRequest::Usage, 0, {}};
    const char* argument = argv[1];
    if (std::strcmp(argument, kHelpOption) == 0) return {TraceRequest::Help, 0, {}};
    if (std::strcmp(argument, kVersionOption) == 0) return {TraceRequest::Version, 0, {}};
    return NumberRequest(TraceRequest::Trace, argument);
}

}  // namespace circle
